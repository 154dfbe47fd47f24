// HSVtoRGB's intensities evaluated by the processor in the 80-bit extended format, as
// written: the reference the portable arithmetic is checked and measured against. Only for
// x86 builds, where long double is that format.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vorlendaze::x87 {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format (64-bit significand)");

inline std::int32_t RoundExtended(long double x) { return std::int32_t(std::llrint(x)); }

inline std::int32_t IntensityT1(std::uint8_t S, std::uint8_t V) {
  const long double t1 = (long double)((255 - S) * V) / 255.0L;
  return RoundExtended(t1);
}

inline std::int32_t IntensityT2(std::uint8_t S, std::int32_t d, std::uint8_t V) {
  long double t2 = (long double)(S * d) / 360.0L;
  t2 = 255.0L - t2;
  t2 = t2 * (long double)V;
  t2 = t2 / 255.0L;
  return RoundExtended(t2);
}

}  // namespace vorlendaze::x87
