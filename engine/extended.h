// The few operations of the 80-bit extended format (64-bit significand, round to nearest,
// ties to even) that HSVtoRGB's intensities are defined in, done in integer arithmetic, so
// they give the same bits on every processor, whatever its long double is.
#pragma once

#include <cstdint>

namespace vorlendaze {

// (-1)^negative × significand × 2^exponent, the significand 0 (the number zero) or with
// bit 63 set, as the format holds it. The exponent is not limited: the values here lie far
// from the format's overflow and underflow, so its range never comes into play.
struct Extended {
  bool negative = false;
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;

  friend bool operator==(const Extended&, const Extended&) = default;
};

// Exact for every 64-bit integer.
Extended ExtendedFromInteger(std::int64_t value);
// Each is one operation of the format: the exact result rounded once to 64 significant bits.
Extended Add(Extended x, Extended y);
Extended Subtract(Extended x, Extended y);
Extended Multiply(Extended x, std::uint32_t factor);
Extended Divide(Extended x, std::uint32_t divisor);  // divisor at least 1
// The nearest integer, ties to even; |x| below 2^62.
std::int64_t RoundToInteger(Extended x);

}  // namespace vorlendaze
