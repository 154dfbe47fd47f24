// The hue-cycling pass over a 32-bit bitmap and the cadence of re-reading the picture.
#pragma once

#include <cstdint>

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
// (a fresh read, any outside write) is analysed again first.
class HueCycle {
 public:
  HueCycle();
  ~HueCycle();
  HueCycle(const HueCycle&) = delete;
  HueCycle& operator=(const HueCycle&) = delete;

  void Pass(Bitmap32& bitmap);

 private:
  struct State;
  State* state_;
};

}  // namespace vorlendaze
