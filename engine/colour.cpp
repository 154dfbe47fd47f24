#include "engine/colour.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace vorlendaze {

// RGBtoHSV's hue arithmetic is defined in binary32 and must not be widened. (HSVtoRGB's
// intensities, defined in the 80-bit extended format, are worked out in integers: see
// intensities.cpp.)
static_assert(std::numeric_limits<float>::digits == 24 && FLT_EVAL_METHOD == 0,
              "float arithmetic must be evaluated in binary32");

void RGBtoHSV(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue, std::int32_t& Hue,
              std::uint8_t& Saturation, std::uint8_t& Value) {
  const std::uint8_t Maximum = std::max({Red, Green, Blue});
  const std::uint8_t Minimum = std::min({Red, Green, Blue});
  Value = Maximum;
  Saturation = SaturationOf(Maximum, Minimum);
  if (Saturation == 0) {
    Hue = 0;
    return;
  }
  const float diff = float(Maximum - Minimum);
  const float Rc = float(Maximum - Red) / diff;
  const float Gc = float(Maximum - Green) / diff;
  const float Bc = float(Maximum - Blue) / diff;
  // Each sum is exact in double for these operands, so the one rounding is the cast.
  float H;
  if (Red == Maximum) {
    H = float(double(Bc) - double(Gc));
  } else if (Green == Maximum) {
    H = float(2.0 + double(Rc) - double(Bc));
  } else {
    H = float(4.0 + double(Gc) - double(Rc));
  }
  H = H * 60.0f;
  if (H < 0.0f) H = H + 360.0f;
  Hue = std::int32_t(std::lrint(H));
}

std::int32_t HSVtoRGB(std::int32_t H, std::uint8_t S, std::uint8_t V) {
  std::uint16_t R, G, B;
  if (S == 0) {
    R = G = B = V;
  } else {
    // Wraps like 32-bit integer arithmetic instead of overflowing for absurd hues.
    const std::int32_t ht = std::int32_t(std::uint32_t(H) * 6u);
    const std::int32_t d = ht % 360;
    const std::int32_t sector = ht / 360;

    const std::uint16_t i1 = std::uint16_t(IntensityT1(S, V));
    const std::uint16_t i2 = std::uint16_t(IntensityT2(S, d, V));
    const std::uint16_t i3 = std::uint16_t(IntensityT2(S, 360 - d, V));

    switch (sector) {
      case 0: R = V; G = i3; B = i1; break;
      case 1: R = i2; G = V; B = i1; break;
      case 2: R = i1; G = V; B = i3; break;
      case 3: R = i1; G = i2; B = V; break;
      case 4: R = i3; G = i1; B = V; break;
      default: R = V; G = i1; B = i2; break;
    }
  }
  return std::int32_t(R & 255) + std::int32_t(G & 255) * 256 + std::int32_t(B & 255) * 65536;
}

}  // namespace vorlendaze
