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

// Counts passes: every 71st pass re-reads the picture first, so the display repeats with a
// period of 70 passes.
class PassCadence {
 public:
  // Advances to the next pass; true when that pass must re-read the picture before converting.
  bool NextPassRereads() {
    i_ = i_ + 1;
    if (i_ == 71) {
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
// (a fresh read, any outside write, another bitmap) is analysed again first.
//
// A pass maps each colour by one fixed function, so the work is done per distinct colour:
// with few enough colours, the colours of the next kPrecomputedPasses passes are worked out
// at analysis time and a pass only looks each pixel's colour up; with more, the palette is
// advanced once per pass; with nearly one colour per pixel, each pixel is mapped directly.
class HueCycle {
 public:
  // Passes after an analysis whose colours are worked out in advance: one cycle between
  // re-reads of the picture.
  static constexpr int kPrecomputedPasses = 70;
  // Default room for those colours; with the analysis buffers and tables the cycle stays
  // within 64 MiB besides one index per pixel.
  static constexpr std::size_t kDefaultPrecomputeBytes = std::size_t{56} << 20;

  HueCycle() : HueCycle(kDefaultPrecomputeBytes) {}
  explicit HueCycle(std::size_t precompute_bytes);
  ~HueCycle();
  HueCycle(const HueCycle&) = delete;
  HueCycle& operator=(const HueCycle&) = delete;

  void Pass(Bitmap32& bitmap);

  // Bytes held between passes (tables shared by all HueCycles not included).
  std::size_t MemoryBytes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vorlendaze
