// The colour model's rounding, case by case where it is decided by a last bit.
#include "engine/colour.h"

#include <gtest/gtest.h>

#include <tuple>

namespace vorlendaze {
namespace {

struct RgbToHsvCase {
  int r, g, b;
  int hue, saturation, value;
};

TEST(RGBtoHSV, EdgeCases) {
  const RgbToHsvCase cases[] = {
      {255, 0, 0, 0, 255, 255},
      {255, 0, 1, 360, 255, 255},   // -0.235... + 360 rounds up to 360
      {1, 2, 2, 180, 128, 2},       // saturation 127.5 rounds up
      {200, 100, 50, 20, 191, 200},
      {0, 24, 1, 123, 255, 24},     // exact 122.5; binary32 Bc lands just above it
      {0, 0, 0, 0, 0, 0},
      {255, 255, 255, 0, 0, 255},
      {77, 77, 77, 0, 0, 77},
      {10, 20, 30, 210, 170, 30},
      {255, 255, 0, 60, 255, 255},  // red wins a shared maximum
      {0, 255, 255, 180, 255, 255}, // green wins over blue
  };
  for (const auto& c : cases) {
    std::int32_t hue = -1;
    std::uint8_t s = 1, v = 1;
    RGBtoHSV(std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b), hue, s, v);
    EXPECT_EQ(std::tuple(hue, int(s), int(v)), std::tuple(c.hue, c.saturation, c.value))
        << "rgb " << c.r << "," << c.g << "," << c.b;
  }
}

TEST(RGBtoHSV, EveryGreyHasNoHueOrSaturation) {
  for (int g = 0; g < 256; ++g) {
    std::int32_t hue = -1;
    std::uint8_t s = 1, v = 0;
    RGBtoHSV(std::uint8_t(g), std::uint8_t(g), std::uint8_t(g), hue, s, v);
    ASSERT_EQ(std::tuple(hue, int(s), int(v)), std::tuple(0, 0, g));
  }
}

struct HsvToRgbCase {
  int h, s, v;
  int r, g, b;
};

TEST(HSVtoRGB, EdgeCases) {
  const HsvToRgbCase cases[] = {
      {0, 255, 255, 255, 0, 0},
      {360, 255, 255, 255, 0, 255},  // sector 6 takes the last row of the table
      {25, 191, 200, 200, 113, 50},
      {5, 70, 153, 153, 115, 111},   // exact 114.5; extended evaluation lands above it
      {215, 170, 30, 10, 18, 30},
      {-60, 255, 255, 255, 0, 255},  // negative sector: last row as well
      {-30, 255, 255, 255, 128, 0},  // t3 = -127.5 -> -128, low 8 bits reach green
  };
  for (const auto& c : cases) {
    const std::int32_t colour = HSVtoRGB(c.h, std::uint8_t(c.s), std::uint8_t(c.v));
    EXPECT_EQ(colour & ~0xFFFFFF, 0);
    EXPECT_EQ(std::tuple(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255),
              std::tuple(c.r, c.g, c.b))
        << "hsv " << c.h << "," << c.s << "," << c.v;
  }
}

TEST(HSVtoRGB, NoSaturationIsGreyForEveryHue) {
  for (int h = 0; h <= 360; h += 7) {
    for (int v = 0; v < 256; v += 15) {
      ASSERT_EQ(HSVtoRGB(h, 0, std::uint8_t(v)), v + v * 256 + v * 65536);
    }
  }
}

}  // namespace
}  // namespace vorlendaze
