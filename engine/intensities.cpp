// HSVtoRGB's intensities with the 80-bit extended format's results, on any processor.
//
// Their exact values are fractions of small integers, n / 255 for t1 and n / 91800 for t2.
// The extended evaluation (four roundings, each off by at most 2^-64 of values below 2^17)
// stays within 2^-51 of that fraction, while a fraction that is not a whole number and a
// half lies at least 1/91800 from the nearest half. So the rounded extended result is the
// fraction rounded to nearest, done here in integer arithmetic, except where the fraction
// is exactly a half (t1 never is, 255 being odd): there the last bits of the extended
// result decide, and the operations are done in that format, in software.
#include <cstdint>

#include "engine/colour.h"
#include "engine/extended.h"

namespace vorlendaze {

std::int32_t IntensityT1(std::uint8_t S, std::uint8_t V) {
  const std::int32_t n = (255 - S) * V;
  return (2 * n + 255) / 510;
}

// t2 = (255 - S * d / 360) * V / 255 = (91800 - S * d) * V / 91800.
std::int32_t IntensityT2(std::uint8_t S, std::int32_t d, std::uint8_t V) {
  const std::int64_t n = (91800 - std::int64_t(S) * d) * V;
  const std::int64_t magnitude = n < 0 ? -n : n;
  const std::int64_t twice_plus_one = 2 * magnitude + 91800;  // rounding to nearest: halves up
  if (twice_plus_one % 183600 != 0) {
    const std::int64_t rounded = twice_plus_one / 183600;
    return std::int32_t(n < 0 ? -rounded : rounded);
  }
  Extended q = Divide(ExtendedFromInteger(std::int64_t(S) * d), 360);
  q = Subtract(ExtendedFromInteger(255), q);
  q = Multiply(q, V);
  q = Divide(q, 255);
  return std::int32_t(RoundToInteger(q));
}

}  // namespace vorlendaze
