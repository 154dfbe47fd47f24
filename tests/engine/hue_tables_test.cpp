// The hue pass's lookup tables against the literal conversions, for every input they serve.
#include "engine/hue_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

#include "engine/colour.h"
#include "engine/hue_cycle.h"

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

// Both ways of running a pass over many pixels, on every colour, with A kept per pixel or
// set, from an odd start and length so that the vector code's tail runs too.
TEST(HueTables, PassAllMatchesTheLiteralPassForEveryColour) {
  const HueTables& tables = HueTables::Get();
  constexpr std::size_t kColours = std::size_t{1} << 24;
  std::vector<std::uint32_t> in(kColours), expected(kColours), out(kColours);
  for (std::uint32_t c = 0; c < kColours; ++c) {
    in[c] = c | (c * 37 >> 5) << 24;
    TRGB32 pixel = std::bit_cast<TRGB32>(in[c]);
    HuePixelLiteral(pixel);
    expected[c] = std::bit_cast<std::uint32_t>(pixel);
  }
  using Run = std::function<bool(const void*, void*, std::size_t, std::uint32_t, std::uint32_t)>;
  const std::pair<const char*, Run> ways[] = {
      {"portable", [&](const void* i, void* o, std::size_t n, std::uint32_t keep, std::uint32_t add) {
         tables.PassAllPortable(i, o, n, keep, add);
         return true;
       }},
      {"avx2", [&](const void* i, void* o, std::size_t n, std::uint32_t keep, std::uint32_t add) {
         return tables.PassAllAvx2(i, o, n, keep, add);
       }},
  };
  for (const auto& [name, run] : ways) {
    SCOPED_TRACE(name);
    if (!run(in.data(), out.data(), kColours, kAlphaMask, 0)) {
      std::cout << "no AVX2 on this processor: " << name << " not run\n";
      continue;
    }
    for (std::size_t c = 0; c < kColours; ++c) {
      if (out[c] != expected[c]) FAIL() << std::hex << in[c] << ": " << out[c] << " != " << expected[c];
    }
    std::fill(out.begin(), out.end(), 0);
    run(in.data() + 1, out.data() + 1, kColours - 4, 0, 0x5A000000u);
    for (std::size_t c = 1; c < kColours - 3; ++c) {
      const std::uint32_t want = (expected[c] & kRgbMask) | 0x5A000000u;
      if (out[c] != want) FAIL() << std::hex << in[c] << ": " << out[c] << " != " << want;
    }
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[kColours - 3], 0u);
  }
}

}  // namespace
}  // namespace vorlendaze
