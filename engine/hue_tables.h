// Exact lookup tables for the hue pass, filled from the literal conversions' own arithmetic.
//
// RGBtoHSV's hue depends only on which channel is the maximum and which the middle one
// (with the conversion's tie precedence), on diff = Maximum - Minimum and on
// Maximum - middle, since Rc, Gc and Bc are each 0, 1 or (Maximum - middle) / diff.
// HSVtoRGB of an (S, V) from RGBtoHSV needs only V, t1 and one of t2 / t3, and t3 of d is
// t2 of 360 - d, so one row of 61 intensities plus t1 per (Maximum, Minimum) pair suffices.
// Every table is compared with the literal conversions on every input in the tests.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlendaze {

// A pixel as one 32-bit word in TRGB32 memory order: B in bits 0-7, G 8-15, R 16-23, A 24-31.
static_assert(std::endian::native == std::endian::little, "pixel words assume little endian");
inline constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;
inline constexpr std::uint32_t kAlphaMask = 0xFF000000u;

class HueTables {
 public:
  // The process's one set of tables, built on first use (about 2.8 MiB, some 20 ms).
  static const HueTables& Get();

  // Bytes held by the tables.
  std::size_t MemoryBytes() const {
    return (hues_.capacity() + pass_layouts_.capacity()) * sizeof(std::uint16_t) +
           rows_.capacity() + sizeof(*this);
  }

  // RGBtoHSV's Hue of a colour, from the table the pass's layouts were made from. Only the
  // tests ask; the table (0.4 MiB) stays because it lets them tell a wrong hue from a wrong
  // HSV-to-RGB step when the pass disagrees with the literal one.
  std::int32_t Hue(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const;

  // HSVtoRGB(h, S, V) for h in 0..360 and the S and V that RGBtoHSV gives for a colour with
  // these extremes (S = SaturationOf(maximum, minimum), V = maximum), as a pixel word with
  // bits 24-31 zero. For the tests: every hue, also those no pass meets; computed on each call.
  std::uint32_t HsvToPixel(std::int32_t h, std::uint8_t maximum, std::uint8_t minimum) const;

  // One hue pass over n pixel words: out[i] = Pass(in[i]) | (in[i] & keep) | add, where in
  // may be out. Uses AVX2 where the processor has it.
  void PassAll(const void* in, void* out, std::size_t n, std::uint32_t keep, std::uint32_t add) const;
  // The same with the portable code only, and with the AVX2 code (false, doing nothing,
  // on a processor without it). PassAll picks one of them.
  void PassAllPortable(const void* in, void* out, std::size_t n, std::uint32_t keep,
                       std::uint32_t add) const;
  bool PassAllAvx2(const void* in, void* out, std::size_t n, std::uint32_t keep,
                   std::uint32_t add) const;

  // One hue pass on one colour: RGBtoHSV, HueStep, HSVtoRGB. Reads bits 0-23 of the pixel
  // word; the result has bits 24-31 zero.
  std::uint32_t Pass(std::uint32_t pixel) const {
    const std::uint32_t b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
    const std::uint32_t hi = r > g ? r : g, lo = r < g ? r : g;
    const std::uint32_t maximum = hi > b ? hi : b, minimum = lo < b ? lo : b;
    // No branch for greys: their row holds V in every column, so they come out unchanged.
    const Shape shape = shapes_[ShapeKey(r, g, b)];
    const std::uint32_t middle = (pixel >> shape.middle_shift) & 0xFF;
    const std::uint32_t diff = maximum - minimum;
    return Compose(pass_layouts_[shape.hue_offset + kTriangle[diff] + (maximum - middle)],
                   maximum, minimum);
  }

 private:
  // Where HSVtoRGB puts V, t1 and the t2 / t3 intensity for one hue, and which intensity
  // column that is (u, with 6u = d for t2 and 6u = 360 - d for t3), packed in 12 bits:
  // the column, then the three channels' byte positions (0 = B, 1 = G, 2 = R).
  using Layout = std::uint16_t;
  static constexpr Layout MakeLayout(int column, int value_at, int t1_at, int tx_at) {
    return Layout(column | value_at << 6 | t1_at << 8 | tx_at << 10);
  }
  // The hue's expression for one ordering of the channels, found from which channel is the
  // maximum and which the middle one.
  struct Shape {
    std::uint32_t hue_offset;   // start of this ordering's (diff, Maximum - middle) triangle
    std::uint32_t middle_shift; // bit position of the middle channel in the pixel word
  };

  static constexpr int kColumns = 61;       // u = 0..60
  static constexpr int kT1Column = 61;      // t1 sits after the columns
  static constexpr int kRowBytes = 64;      // one cache line per (Maximum, Minimum) pair
  static constexpr std::uint32_t kPairs = 256 * 257 / 2;
  // The vector code reads 4 bytes wherever it needs 1 or 2: room past the last entry.
  static constexpr std::size_t kGatherSlack = 4;

  static constexpr std::array<std::uint32_t, 256> kTriangle = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) t[n] = n * (n + 1) / 2;
    return t;
  }();

  // Three comparisons (r >= g, g >= b, r >= b) pick the ordering, ties included.
  static std::uint32_t ShapeKey(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return std::uint32_t(r >= g) | std::uint32_t(g >= b) << 1 | std::uint32_t(r >= b) << 2;
  }

  std::uint32_t Compose(Layout layout, std::uint32_t maximum, std::uint32_t minimum) const {
    const std::uint8_t* row = &rows_[std::size_t(kTriangle[maximum] + minimum) * kRowBytes];
    return maximum << (layout >> 3 & 0x18) | std::uint32_t(row[kT1Column]) << (layout >> 5 & 0x18) |
           std::uint32_t(row[layout & 63]) << (layout >> 7 & 0x18);
  }

  static Layout LayoutOf(std::int32_t h);
  // The AVX2 code and the test for it, built only for x86 (hue_tables_avx2.cpp); elsewhere
  // the processor never has it (hue_tables_no_avx2.cpp).
  static bool ProcessorHasAvx2();
  void PassAllWithAvx2(const void* in, void* out, std::size_t n, std::uint32_t keep,
                       std::uint32_t add) const;

  HueTables();

  std::array<Shape, 8> shapes_{};
  // 6 orderings × kPairs, indexed by (diff, Maximum - middle): the hue, and the layout of
  // the hue after one HueStep.
  std::vector<std::uint16_t> hues_;
  std::vector<Layout> pass_layouts_;
  std::vector<std::uint8_t> rows_;        // kPairs × kRowBytes, indexed by (Maximum, Minimum)
  bool avx2_ = false;
};

}  // namespace vorlendaze
