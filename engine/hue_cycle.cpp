/*
 * Recolours a bitmap in place, one pixel at a time, each result depending on that pixel alone,
 * with nothing remembered between passes.
 */
#include "engine/hue_cycle.h"

#include "engine/colour.h"

namespace vorlendaze {

void HuePixelLiteral(TRGB32& pixel) {
  std::int32_t Hue;
  std::uint8_t Saturation, Value;
  RGBtoHSV(pixel.R, pixel.G, pixel.B, Hue, Saturation, Value);
  Hue = HueStep(Hue);
  const std::int32_t colour = HSVtoRGB(Hue, Saturation, Value);
  // The packed colour has red lowest: 0x112233 gives R 0x33, G 0x22, B 0x11.
  pixel.R = std::uint8_t(colour & 0xFF);
  pixel.G = std::uint8_t((colour >> 8) & 0xFF);
  pixel.B = std::uint8_t((colour >> 16) & 0xFF);
}

void HuePassLiteral(Bitmap32& bitmap) {
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    PRGB32Array Line = bitmap.ScanLine(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) HuePixelLiteral((*Line)[x]);
  }
}

}  // namespace vorlendaze
