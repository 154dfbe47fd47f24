// The bitmap a picture holds and the hue loop edits in place.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/pixels.h"
#include "toolkit/types.h"

namespace vorlendaze::toolkit {

// A bitmap held at 32 bits per pixel, B, G, R, A, top row first. It has its picture's full
// size, but may hold the pixels of only a part of it (the part that can be seen, see
// TPicture): then Pixels() is that part and HeldPart() says where it lies.
class TBitmap : public TObject {
 public:
  // Every bitmap is held at 32 bits from loading on, so pf32bit is already the format.
  TPixelFormat PixelFormat() const { return pf32bit; }
  void SetPixelFormat(TPixelFormat) {}

  std::int32_t Width() const { return part_ ? part_->width : pixels_.Width(); }
  std::int32_t Height() const { return part_ ? part_->height : pixels_.Height(); }
  // Resizing keeps the overlapping top-left pixels; the same size changes nothing. A zero or
  // negative side empties the bitmap; a size too large to hold leaves it as it is. A bitmap
  // holding all its pixels grows with new zero pixels; one holding a part keeps the part, cut
  // to the new size.
  void SetWidth(std::int32_t Value);
  void SetHeight(std::int32_t Value);

  // Row y (0 = top) as held, from the held part's first column on; nullptr for a row outside it.
  PRGB32Array ScanLine(std::int32_t y);

  // The held pixels, and where they lie in the picture.
  Bitmap32& Pixels() { return pixels_; }
  const Bitmap32& Pixels() const { return pixels_; }
  Rect HeldPart() const { return part_ ? part_->held : Rect{0, 0, pixels_.Width(), pixels_.Height()}; }
  bool HoldsAll() const { return !part_; }

  // ---- for the picture ----
  // The pixels of `part` of a width × height picture (part: all of it, or inside it).
  void Assign(Bitmap32&& pixels, std::int32_t width, std::int32_t height, const Rect& part);
  // Gives its pixels' memory away, to be written over (a pass's pending pixels are not
  // written into it), holding none of the picture's.
  Bitmap32 TakePixels();

 private:
  void Resize(std::int32_t width, std::int32_t height);
  // Set while the bitmap holds a part only: the picture's size and where the part lies.
  struct Part {
    std::int32_t width = 0, height = 0;
    Rect held;
  };
  Bitmap32 pixels_;
  std::optional<Part> part_;
};

}  // namespace vorlendaze::toolkit
