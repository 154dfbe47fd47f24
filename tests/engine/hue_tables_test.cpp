// The hue pass's lookup tables against the literal conversions, for every input they serve.
#include "engine/hue_tables.h"

#include <gtest/gtest.h>

#include "engine/colour.h"

namespace vorlendaze {
namespace {

TEST(HueTables, HueMatchesRGBtoHSVForEveryColour) {
  const HueTables& tables = HueTables::Get();
  for (int r = 0; r < 256; ++r) {
    for (int g = 0; g < 256; ++g) {
      for (int b = 0; b < 256; ++b) {
        std::int32_t hue;
        std::uint8_t s, v;
        RGBtoHSV(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), hue, s, v);
        const std::int32_t fast = tables.Hue(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b));
        if (fast != hue) FAIL() << "rgb " << r << "," << g << "," << b << ": " << fast << " != " << hue;
      }
    }
  }
}

// Every (S, V) that RGBtoHSV produces comes from one (Maximum, Minimum) pair, so this covers
// every hue 0..360 with every saturation and value a pass can meet.
TEST(HueTables, HsvToPixelMatchesHSVtoRGBForEveryHueAndExtremes) {
  const HueTables& tables = HueTables::Get();
  for (int maximum = 0; maximum < 256; ++maximum) {
    for (int minimum = 0; minimum <= maximum; ++minimum) {
      const std::uint8_t s = SaturationOf(std::uint8_t(maximum), std::uint8_t(minimum));
      for (std::int32_t h = 0; h <= 360; ++h) {
        const std::int32_t packed = HSVtoRGB(h, s, std::uint8_t(maximum));
        // The packed colour holds red low, the pixel word blue low.
        const std::uint32_t expected = std::uint32_t(packed & 0xFF) << 16 |
                                       std::uint32_t(packed & 0xFF00) |
                                       std::uint32_t(packed >> 16 & 0xFF);
        const std::uint32_t fast =
            tables.HsvToPixel(h, std::uint8_t(maximum), std::uint8_t(minimum));
        if (fast != expected) {
          FAIL() << "h " << h << " max " << maximum << " min " << minimum << std::hex << ": "
                 << fast << " != " << expected;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vorlendaze
