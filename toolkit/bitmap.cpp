#include "toolkit/bitmap.h"

namespace vorlendaze::toolkit {
namespace {

Rect Clip(const Rect& r, std::int32_t width, std::int32_t height) {
  const Rect c = r.Intersect({0, 0, width, height});
  return c.Empty() ? Rect{} : c;
}

}  // namespace

void TBitmap::SetWidth(std::int32_t Value) { Resize(Value, Height()); }
void TBitmap::SetHeight(std::int32_t Value) { Resize(Width(), Value); }

void TBitmap::Resize(std::int32_t width, std::int32_t height) {
  if (width == Width() && height == Height()) return;
  // A zero side empties the bitmap, as a 0-wide bitmap holds no pixels.
  if (width <= 0 || height <= 0) {
    pixels_.SetSize(0, 0);
    part_.reset();
    return;
  }
  if (!part_) {
    pixels_.SetSize(width, height);
    return;
  }
  // The held part's top-left stays, so SetSize keeps exactly the pixels still inside.
  const Rect held = Clip(part_->held, width, height);
  if (!pixels_.SetSize(held.Width(), held.Height())) return;
  part_ = Part{width, height, held};
}

PRGB32Array TBitmap::ScanLine(std::int32_t y) {
  const Rect held = HeldPart();
  if (y < held.top || y >= held.bottom) return nullptr;
  return pixels_.ScanLine(y - held.top);
}

void TBitmap::Assign(Bitmap32&& pixels, std::int32_t width, std::int32_t height, const Rect& part) {
  pixels_ = std::move(pixels);
  if (part == Rect{0, 0, width, height} && pixels_.Width() == width && pixels_.Height() == height)
    part_.reset();
  else
    part_ = Part{width, height, part};
}

Bitmap32 TBitmap::TakePixels() {
  // Taken as memory to write the next picture into: a pass's pending pixels need no writing.
  pixels_.DropPendingPixels();
  Bitmap32 taken = std::move(pixels_);
  pixels_ = Bitmap32{};
  part_.reset();
  return taken;
}

}  // namespace vorlendaze::toolkit
