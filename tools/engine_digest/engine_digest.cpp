// Prints digests of the colour engine's results over every input: RGBtoHSV for every colour,
// HSVtoRGB for every hue 0..360 with every saturation and value, and three fast hue passes
// over a bitmap holding every colour once. Every build must print the same lines:
// scripts/compare-engine-digest compares another build's with the native one's.
#include <cstdint>
#include <cstdio>

#include "engine/colour.h"
#include "engine/hue_cycle.h"

namespace {

// FNV-1a, 64 bits.
struct Digest {
  std::uint64_t value = 14695981039346656037ull;
  void Add(std::uint32_t word) {
    for (int i = 0; i < 4; ++i) {
      value ^= (word >> (8 * i)) & 255u;
      value *= 1099511628211ull;
    }
  }
};

}  // namespace

int main() {
  using namespace vorlendaze;
  Digest to_hsv;
  for (std::uint32_t c = 0; c < (1u << 24); ++c) {
    std::int32_t hue = 0;
    std::uint8_t saturation = 0, value = 0;
    RGBtoHSV(std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c), hue, saturation, value);
    to_hsv.Add(std::uint32_t(hue) ^ (std::uint32_t(saturation) << 16) ^ (std::uint32_t(value) << 24));
  }
  std::printf("RGBtoHSV %016llx\n", static_cast<unsigned long long>(to_hsv.value));

  Digest to_rgb;
  for (std::int32_t h = 0; h <= 360; ++h) {
    for (int s = 0; s < 256; ++s) {
      for (int v = 0; v < 256; ++v) to_rgb.Add(std::uint32_t(HSVtoRGB(h, std::uint8_t(s), std::uint8_t(v))));
    }
  }
  std::printf("HSVtoRGB %016llx\n", static_cast<unsigned long long>(to_rgb.value));

  Bitmap32 bitmap;
  bitmap.SetSize(4096, 4096);
  TRGB32* pixels = bitmap.Pixels();
  for (std::uint32_t c = 0; c < (1u << 24); ++c) {
    pixels[c] = {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c >> 3)};
  }
  HueCycle cycle;
  for (int pass = 1; pass <= 3; ++pass) {
    cycle.Pass(bitmap);
    Digest after;
    const TRGB32* p = bitmap.Pixels();
    for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
      after.Add(std::uint32_t(p[i].B) | std::uint32_t(p[i].G) << 8 | std::uint32_t(p[i].R) << 16 |
                std::uint32_t(p[i].A) << 24);
    }
    std::printf("pass %d %016llx\n", pass, static_cast<unsigned long long>(after.value));
  }
  return 0;
}
