#include "engine/extended.h"

#include <bit>
#include <compare>
#include <utility>

namespace vorlendaze {

namespace {

// An unsigned 128-bit integer, with just what the operations below need.
struct Wide {
  std::uint64_t high = 0, low = 0;

  friend auto operator<=>(const Wide&, const Wide&) = default;  // high first: numeric order
  friend Wide operator+(Wide a, Wide b) {
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low ? 1 : 0), low};
  }
  friend Wide operator-(Wide a, Wide b) {  // a >= b
    return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
  }
};

int BitLength(Wide w) {
  return w.high != 0 ? 128 - std::countl_zero(w.high) : 64 - std::countl_zero(w.low);
}

Wide ShiftLeft(Wide w, int n) {  // 0 <= n < 128
  if (n == 0) return w;
  if (n >= 64) return {w.low << (n - 64), 0};
  return {w.high << n | w.low >> (64 - n), w.low << n};
}

Wide ShiftRight(Wide w, int n) {  // 0 <= n < 128
  if (n == 0) return w;
  if (n >= 64) return {0, w.high >> (n - 64)};
  return {w.high >> n, w.low >> n | w.high << (64 - n)};
}

// Shifted right by n, with a 1 in the last place if any bit shifted out was set.
Wide ShiftRightSticky(Wide w, std::int64_t n) {
  if (n >= 128) return {0, w != Wide{} ? 1u : 0u};
  Wide shifted = ShiftRight(w, int(n));
  if (ShiftLeft(shifted, int(n)) != w) shifted.low |= 1;
  return shifted;
}

// (-1)^negative × magnitude × 2^exponent rounded to 64 significant bits, to nearest, ties
// to even. inexact: the exact value lies a little above magnitude (some remainder below its
// last bit); only given with a magnitude of more than 64 bits, whose last bit is then below
// the rounding place.
Extended Round(bool negative, Wide magnitude, std::int64_t exponent, bool inexact) {
  const int length = BitLength(magnitude);
  if (length == 0) return {};
  if (length <= 64) {
    const int shift = 64 - length;
    return {negative, magnitude.low << shift, std::int32_t(exponent - shift)};
  }
  const int drop = length - 64;
  std::uint64_t significand = ShiftRight(magnitude, drop).low;
  const Wide rest = magnitude - ShiftLeft(Wide{0, significand}, drop);
  const Wide half = ShiftLeft(Wide{0, 1}, drop - 1);
  const bool up = rest > half || (rest == half && (inexact || (significand & 1) != 0));
  exponent += drop;
  if (up && ++significand == 0) {  // carried out of the top: 2^64 is 2^63 × 2
    significand = std::uint64_t{1} << 63;
    ++exponent;
  }
  return {negative, significand, std::int32_t(exponent)};
}

}  // namespace

Extended ExtendedFromInteger(std::int64_t value) {
  if (value == 0) return {};
  const std::uint64_t magnitude = value < 0 ? 0 - std::uint64_t(value) : std::uint64_t(value);
  const int shift = std::countl_zero(magnitude);
  return {value < 0, magnitude << shift, -shift};
}

Extended Add(Extended x, Extended y) {
  if (x.significand == 0) return y;
  if (y.significand == 0) return x;
  if (x.exponent < y.exponent) std::swap(x, y);
  // x's significand at bits 63..126 leaves room for the carry; y's aligned below it, bits
  // shifted out kept as a sticky last bit. That bit lies at least 62 places below where the
  // sum is rounded: bits are shifted out only when the exponents differ by more than 63, and
  // then the difference cannot cancel more than one leading bit.
  const Wide big = ShiftLeft(Wide{0, x.significand}, 63);
  const Wide small =
      ShiftRightSticky(ShiftLeft(Wide{0, y.significand}, 63), std::int64_t(x.exponent) - y.exponent);
  const std::int64_t exponent = std::int64_t(x.exponent) - 63;
  if (x.negative == y.negative) return Round(x.negative, big + small, exponent, false);
  if (big >= small) return Round(x.negative, big - small, exponent, false);
  return Round(y.negative, small - big, exponent, false);
}

Extended Subtract(Extended x, Extended y) {
  if (y.significand != 0) y.negative = !y.negative;
  return Add(x, y);
}

Extended Multiply(Extended x, std::uint32_t factor) {
  // The significand in two 32-bit halves: each product fits 64 bits, the sum 96.
  const std::uint64_t high = (x.significand >> 32) * factor;
  const std::uint64_t low = (x.significand & 0xFFFFFFFFu) * factor;
  return Round(x.negative, ShiftLeft(Wide{0, high}, 32) + Wide{0, low}, x.exponent, false);
}

Extended Divide(Extended x, std::uint32_t divisor) {
  // Long division of significand × 2^64 in 32-bit digits: the remainder stays below the
  // divisor, so remainder × 2^32 + digit fits 64 bits. The quotient has at least 96 bits.
  const std::uint64_t digits[4] = {x.significand >> 32, x.significand & 0xFFFFFFFFu, 0, 0};
  Wide quotient;
  std::uint64_t remainder = 0;
  for (const std::uint64_t digit : digits) {
    const std::uint64_t current = remainder << 32 | digit;
    quotient = ShiftLeft(quotient, 32) + Wide{0, current / divisor};
    remainder = current % divisor;
  }
  return Round(x.negative, quotient, std::int64_t(x.exponent) - 64, remainder != 0);
}

std::int64_t RoundToInteger(Extended x) {
  // With the significand at least 2^63 and |x| below 2^62, the exponent is below -1.
  if (x.significand == 0 || x.exponent < -64) return 0;  // |x| < 1/2
  const int fraction_bits = -x.exponent;
  const std::uint64_t whole = fraction_bits == 64 ? 0 : x.significand >> fraction_bits;
  const std::uint64_t rest = x.significand - (fraction_bits == 64 ? 0 : whole << fraction_bits);
  const std::uint64_t half = std::uint64_t{1} << (fraction_bits - 1);
  const bool up = rest > half || (rest == half && (whole & 1) != 0);
  const std::int64_t rounded = std::int64_t(whole + (up ? 1 : 0));
  return x.negative ? -rounded : rounded;
}

}  // namespace vorlendaze
