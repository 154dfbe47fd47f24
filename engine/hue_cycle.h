// The hue-cycling pass over a 32-bit bitmap and the cadence of re-reading the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/pixels.h"

namespace vorlendaze {

// Hues 0..350 advance by 5; 351..360 wrap to 1..10, a step of +10 across the top.
constexpr std::int32_t HueStep(std::int32_t Hue) {
  Hue = Hue + 5;
  if (Hue + 5 > 360) Hue = Hue + 5 - 360;
  return Hue;
}

// One pixel through one pass: RGB -> HSV, hue step, HSV -> RGB. A is left as it is.
void HuePixelLiteral(TRGB32& pixel);

// One pass exactly as the loop is written: every pixel through RGBtoHSV and HSVtoRGB, rows
// through ScanLine, top row first. The reference the fast pass is checked against.
void HuePassLiteral(Bitmap32& bitmap);

// Passes 71, 142, 213, ... re-read the picture before their hue step: the display shows 70
// passes from the first read, then repeats every 71 passes.
inline constexpr std::int32_t kRereadPeriod = 71;

// Counts passes: every kRereadPeriod-th pass re-reads the picture first.
class PassCadence {
 public:
  // Advances to the next pass; true when that pass must re-read the picture before converting.
  bool NextPassRereads() {
    i_ = i_ + 1;
    if (i_ == kRereadPeriod) {
      i_ = 0;
      return true;
    }
    return false;
  }

 private:
  std::int32_t i_ = 0;
};

// The hue pass, fast: bit-identical to HuePassLiteral on every input. Keeps what it learned
// about the bitmap between passes; a bitmap whose content version it did not produce itself
// (a fresh read, any outside write, another bitmap) is analysed again first, unless its pixels
// come to what the last analysis found (the same file read again: pixels tagged as the content
// analysed, or every pixel's colour one the analysis numbered, in the group numbered at its
// place), with which the cycle starts again from what that analysis found.
//
// A pass maps each colour by one fixed function, many colours to one, so the work is done per
// group of colours that the first pass makes alike (about half a photo's colours): the
// analysis numbers those groups, and their colours for the coming passes live in a ring of
// palettes in the precompute room (a slot a pass for the whole cycle of kPrecomputedPasses
// when it fits, about 680,000 groups by default; otherwise the first passes keep a slot each
// and the later ones take turns in two). The ring is filled a share per pass ahead of need; a
// pass then writes each pixel from its group's number. Where the palette would not save work
// (nearly a colour per pixel, as with noise; or, looking a colour up in a large palette
// costing up to half of mapping it, a share per pass of more than half the pixels), or the
// room holds no slot, each pixel is mapped directly instead.
class HueCycle {
 public:
  // Passes after an analysis whose colours are worked out in advance: the rest of a re-read
  // period, the analysing pass being its first.
  static constexpr int kPrecomputedPasses = kRereadPeriod - 1;
  // Default room for those colours: the whole cycle of a smooth photo at 1920 × 1080 (390,000
  // groups), 54 slots of it at 3840 × 2160 (875,000), 50 and 22 slots of a grainy photo at
  // those sizes (935,000 and 2 million groups). Only what a picture needs is reserved; with the
  // analysis buffers and tables the cycle stays within 200 MiB besides one index per pixel.
  static constexpr std::size_t kDefaultPrecomputeBytes = std::size_t{184} << 20;

  HueCycle() : HueCycle(kDefaultPrecomputeBytes) {}
  // precompute_bytes: room for the colours of coming passes and the colour numbering.
  explicit HueCycle(std::size_t precompute_bytes);
  ~HueCycle();
  HueCycle(const HueCycle&) = delete;
  HueCycle& operator=(const HueCycle&) = delete;

  void Pass(Bitmap32& bitmap);

  // Bytes held between passes (tables shared by all HueCycles not included).
  std::size_t MemoryBytes() const;
  // Pictures analysed so far (numbering their colours, or finding they have too many): a
  // re-read that gives the pixels analysed last is not analysed again. For tests and benchmarks.
  std::uint64_t Analyses() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorlendaze
