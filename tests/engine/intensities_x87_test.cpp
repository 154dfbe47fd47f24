// The portable intensities against the processor's own 80-bit extended evaluation, on every
// input: each operation of the software format against the hardware's, bit for bit, and the
// rounded intensities themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/colour.h"
#include "engine/extended.h"
#include "tests/engine/x87_intensities.h"

namespace vorlendaze {
namespace {

Extended FromHardware(long double x) {
  if (x == 0.0L) return {};
  int exponent = 0;
  const long double fraction = std::frexp(std::fabs(x), &exponent);  // in [1/2, 1)
  return {x < 0.0L, std::uint64_t(std::ldexp(fraction, 64)), exponent - 64};
}

// Every (S, d, V) that HSVtoRGB meets for hues 0..360: d = 0, 6, ..., 354 for t2 and 360 - d
// for t3, so every multiple of 6 up to 360.
TEST(IntensitiesX87, EveryOperationMatchesTheHardwareFormat) {
  for (int s = 0; s < 256; ++s) {
    for (int v = 0; v < 256; ++v) {
      const long double t1 = (long double)((255 - s) * v) / 255.0L;
      const Extended soft_t1 = Divide(ExtendedFromInteger((255 - s) * v), 255);
      ASSERT_EQ(soft_t1, FromHardware(t1)) << "t1 S " << s << " V " << v;
      ASSERT_EQ(RoundToInteger(soft_t1), x87::RoundExtended(t1)) << "t1 S " << s << " V " << v;
    }
    for (int d = 0; d <= 360; d += 6) {
      const long double q1 = (long double)(s * d) / 360.0L;
      const long double q2 = 255.0L - q1;
      const Extended soft_q1 = Divide(ExtendedFromInteger(s * d), 360);
      const Extended soft_q2 = Subtract(ExtendedFromInteger(255), soft_q1);
      ASSERT_EQ(soft_q1, FromHardware(q1)) << "S " << s << " d " << d;
      ASSERT_EQ(soft_q2, FromHardware(q2)) << "S " << s << " d " << d;
      for (int v = 0; v < 256; ++v) {
        const long double q3 = q2 * (long double)v;
        const long double q4 = q3 / 255.0L;
        const Extended soft_q3 = Multiply(soft_q2, std::uint32_t(v));
        const Extended soft_q4 = Divide(soft_q3, 255);
        if (soft_q3 != FromHardware(q3) || soft_q4 != FromHardware(q4) ||
            RoundToInteger(soft_q4) != x87::RoundExtended(q4)) {
          FAIL() << "S " << s << " d " << d << " V " << v << ": " << testing::PrintToString(soft_q4)
                 << " != " << testing::PrintToString(FromHardware(q4));
        }
      }
    }
  }
}

// The intensities as HSVtoRGB uses them, for every S and V, and for t2 every d any 32-bit
// hue gives (6 × hue wraps and may be negative: every even d from -358 to 358, and 360 - d).
TEST(IntensitiesX87, IntensitiesMatchForEveryInput) {
  for (int s = 0; s < 256; ++s) {
    for (int v = 0; v < 256; ++v) {
      const auto S = std::uint8_t(s), V = std::uint8_t(v);
      ASSERT_EQ(IntensityT1(S, V), x87::IntensityT1(S, V)) << "S " << s << " V " << v;
      for (int d = -358; d <= 718; d += 2) {
        if (IntensityT2(S, d, V) != x87::IntensityT2(S, d, V)) {
          FAIL() << "S " << s << " d " << d << " V " << v << ": " << IntensityT2(S, d, V)
                 << " != " << x87::IntensityT2(S, d, V);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vorlendaze
