#include "engine/hue_tables.h"

#include <cstring>

#include "engine/colour.h"
#include "engine/hue_cycle.h"

namespace vorlendaze {

namespace {

constexpr std::uint8_t kBlueShift = 0, kGreenShift = 8, kRedShift = 16;
constexpr int kB = 0, kG = 1, kR = 2;  // byte positions in the pixel word

// One (Maximum, Minimum, middle) colour with Minimum 0 per ordering, as RGBtoHSV sees it:
// the hue depends only on diff and Maximum - middle, so this stands for all of them.
struct Ordering {
  std::uint8_t key;           // HueTables::ShapeKey of colours in this ordering
  std::uint8_t middle_shift;  // where the middle channel sits
  int red, green, blue;       // 0 = minimum, 1 = maximum, 2 = middle
};
constexpr Ordering kOrderings[6] = {
    {7, kGreenShift, 1, 2, 0},  // red maximum, green >= blue
    {5, kBlueShift, 1, 0, 2},   // red maximum, blue > green
    {6, kRedShift, 2, 1, 0},    // green maximum, red >= blue
    {2, kBlueShift, 0, 1, 2},   // green maximum, blue > red
    {0, kGreenShift, 0, 2, 1},  // blue maximum, green >= red
    {1, kRedShift, 2, 0, 1},    // blue maximum, red > green
};

}  // namespace

const HueTables& HueTables::Get() {
  static const HueTables tables;
  return tables;
}

HueTables::Layout HueTables::LayoutOf(std::int32_t h) {
  const std::int32_t ht = h * 6;
  const int j = ht % 360 / 6;
  const int t3 = 60 - j;  // t3 of d is t2 of 360 - d
  switch (ht / 360) {
    case 0: return MakeLayout(t3, kR, kB, kG);
    case 1: return MakeLayout(j, kG, kB, kR);
    case 2: return MakeLayout(t3, kG, kR, kB);
    case 3: return MakeLayout(j, kB, kR, kG);
    case 4: return MakeLayout(t3, kB, kG, kR);
    default: return MakeLayout(j, kR, kG, kB);
  }
}

HueTables::HueTables()
    : hues_(6 * kPairs),
      pass_layouts_(6 * kPairs + kGatherSlack),
      rows_(std::size_t(kPairs) * kRowBytes + kGatherSlack),
      avx2_(ProcessorHasAvx2()) {
  // Keys no colour has (r >= g >= b but r < b, and its reverse) keep shape 0.
  for (std::uint32_t o = 0; o < 6; ++o) {
    const Ordering& ordering = kOrderings[o];
    shapes_[ordering.key] = {o * kPairs, ordering.middle_shift};
    for (int diff = 0; diff < 256; ++diff) {
      for (int k = 0; k <= diff; ++k) {
        const int level[3] = {0, diff, diff - k};
        std::int32_t hue;
        std::uint8_t saturation, value;
        RGBtoHSV(std::uint8_t(level[ordering.red]), std::uint8_t(level[ordering.green]),
                 std::uint8_t(level[ordering.blue]), hue, saturation, value);
        const std::size_t at = o * kPairs + kTriangle[std::size_t(diff)] + std::uint32_t(k);
        hues_[at] = std::uint16_t(hue);
        pass_layouts_[at] = LayoutOf(HueStep(hue));
      }
    }
  }
  for (int maximum = 0; maximum < 256; ++maximum) {
    for (int minimum = 0; minimum <= maximum; ++minimum) {
      const std::uint8_t s = SaturationOf(std::uint8_t(maximum), std::uint8_t(minimum));
      const std::uint8_t v = std::uint8_t(maximum);
      std::uint8_t* row = &rows_[std::size_t(kTriangle[std::size_t(maximum)] + std::uint32_t(minimum)) * kRowBytes];
      for (int u = 0; u < kColumns; ++u) row[u] = std::uint8_t(IntensityT2(s, 6 * u, v));
      row[kT1Column] = std::uint8_t(IntensityT1(s, v));
    }
  }
}

void HueTables::PassAll(const void* in, void* out, std::size_t n, std::uint32_t keep,
                        std::uint32_t add) const {
  if (avx2_) {
    PassAllWithAvx2(in, out, n, keep, add);
  } else {
    PassAllPortable(in, out, n, keep, add);
  }
}

void HueTables::PassAllPortable(const void* in, void* out, std::size_t n, std::uint32_t keep,
                                std::uint32_t add) const {
  const auto* from = static_cast<const unsigned char*>(in);
  auto* to = static_cast<unsigned char*>(out);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t word;
    std::memcpy(&word, from + 4 * i, 4);
    word = Pass(word) | (word & keep) | add;
    std::memcpy(to + 4 * i, &word, 4);
  }
}

bool HueTables::PassAllAvx2(const void* in, void* out, std::size_t n, std::uint32_t keep,
                            std::uint32_t add) const {
  if (!avx2_) return false;
  PassAllWithAvx2(in, out, n, keep, add);
  return true;
}

std::int32_t HueTables::Hue(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
  const std::uint32_t pixel = std::uint32_t(red) << kRedShift |
                              std::uint32_t(green) << kGreenShift | std::uint32_t(blue);
  const std::uint32_t hi = red > green ? red : green, lo = red < green ? red : green;
  const std::uint32_t maximum = hi > blue ? hi : blue, minimum = lo < blue ? lo : blue;
  const Shape shape = shapes_[ShapeKey(red, green, blue)];
  const std::uint32_t middle = (pixel >> shape.middle_shift) & 0xFF;
  if (maximum == minimum) return 0;
  return hues_[shape.hue_offset + kTriangle[maximum - minimum] + (maximum - middle)];
}

std::uint32_t HueTables::HsvToPixel(std::int32_t h, std::uint8_t maximum,
                                    std::uint8_t minimum) const {
  return Compose(LayoutOf(h), maximum, minimum);
}

}  // namespace vorlendaze
