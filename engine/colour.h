// Conversion of one pixel between RGB bytes and integer-degree HSV, with fixed rounding:
// every pass of the hue cycle feeds its output back in, so these must be exact to the bit.
#pragma once

#include <cstdint>

namespace vorlendaze {

// Hue 0..360 (360 does occur), saturation and value 0..255. All outputs are always written.
void RGBtoHSV(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue, std::int32_t& Hue,
              std::uint8_t& Saturation, std::uint8_t& Value);

// The packed colour: red in bits 0-7, green 8-15, blue 16-23, bits 24-31 zero.
std::int32_t HSVtoRGB(std::int32_t H, std::uint8_t S, std::uint8_t V);

// HSVtoRGB's intensities, rounded to the nearest integer (ties to even) after evaluation in
// the 80-bit extended format, each operation rounded in the written order (the results are
// worked out exactly in integers, on any processor): t1 = (255 - S) * V / 255 and
// t2 = (255 - S * d / 360) * V / 255; t3 is t2 of 360 - d. Exposed so that tables of them
// come from the very same arithmetic.
std::int32_t IntensityT1(std::uint8_t S, std::uint8_t V);
std::int32_t IntensityT2(std::uint8_t S, std::int32_t d, std::uint8_t V);

// Saturation as the rounded quotient (Maximum - Minimum) * 255 / Maximum, halves up;
// 0 for Maximum = 0.
constexpr std::uint8_t SaturationOf(std::uint8_t Maximum, std::uint8_t Minimum) {
  if (Maximum == 0) return 0;
  return std::uint8_t(((Maximum - Minimum) * 255 + Maximum / 2) / Maximum);
}

}  // namespace vorlendaze
