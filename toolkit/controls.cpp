#include "toolkit/controls.h"

#include <cstring>

#include "toolkit/fixed_font.h"
#include "toolkit/program.h"
#include "toolkit/text_lines.h"
#include "toolkit/text_paint.h"

namespace vorlendaze::toolkit {

void TControl::SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight) {
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  Invalidate();
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  Invalidate();
  BoundsChanged();
}

void TControl::SetVisible(bool Value) {
  if (Value == visible_) return;
  visible_ = Value;
  parent_.InvalidateRect(BoundsRect());
}

void TControl::Invalidate() {
  if (visible_) parent_.InvalidateRect(BoundsRect());
}

TImage::TImage(TControlParent& Parent) : TControl(Parent) {
  picture_.OnChange = [this] { PictureChanged(); };
  picture_.VisiblePart = [this] { return VisiblePicturePart(); };
}

void TImage::SetAutoSize(bool Value) {
  auto_size_ = Value;
  if (auto_size_) PictureChanged();
}

void TImage::SetStretch(bool Value) {
  stretch_ = Value;
  Invalidate();
}

void TImage::SetCenter(bool Value) {
  center_ = Value;
  Invalidate();
}

void TImage::PictureChanged() {
  if (auto_size_ && picture_.Width() > 0) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  Invalidate();
}

// Where the picture lands in a window: the whole control when stretched, else the picture's
// own size at the control's top-left corner or centred in it.
platform::Rect TImage::PictureArea(platform::Point at) const {
  const platform::Rect control = BoundsAt(at);
  if (stretch_) return control;
  const std::int32_t w = picture_.Width(), h = picture_.Height();
  const std::int32_t x = center_ ? control.left + (Width() - w) / 2 : control.left;
  const std::int32_t y = center_ ? control.top + (Height() - h) / 2 : control.top;
  return {x, y, x + w, y + h};
}

std::optional<Rect> TImage::VisiblePicturePart() const {
  Rect part;
  for (const TControlParent::TPlacement& placed : Parent().PlacementsOf(*this)) {
    const platform::Rect dest = PictureArea(placed.at);
    if (dest.Width() != picture_.Width() || dest.Height() != picture_.Height()) return std::nullopt;
    const platform::Rect seen =
        dest.Intersect(BoundsAt(placed.at)).Intersect({0, 0, placed.window.width, placed.window.height});
    part = part.Union(seen.Offset(-dest.left, -dest.top));
  }
  return part;
}

platform::Rect TImage::OpaqueArea(platform::Point at) const {
  if (picture_.Width() == 0) return {};
  return PictureArea(at).Intersect(BoundsAt(at));
}

// Copies rows where the picture appears at its own size, maps columns and rows to the nearest
// source pixel where it is scaled; only the part inside clip is touched.
void TImage::PaintTo(const platform::Surface& surface, const platform::Rect& clip, platform::Point at) {
  const TBitmap& bitmap = *picture_.Bitmap();
  const Bitmap32& source = bitmap.Pixels();
  if (source.Empty()) return;
  // Picture coordinates; the bitmap holds the part `held` of them (the part that can be seen).
  const std::int64_t sw = bitmap.Width(), sh = bitmap.Height();
  const Rect held = bitmap.HeldPart();
  const platform::Rect dest = PictureArea(at);
  platform::Rect area = dest.Intersect(BoundsAt(at)).Intersect(clip);
  const std::int64_t dw = dest.Width(), dh = dest.Height();
  if (dw == sw && dh == sh)
    area = area.Intersect({dest.left + held.left, dest.top + held.top, dest.left + held.right, dest.top + held.bottom});
  else if (!bitmap.HoldsAll())
    return;  // scaled pictures are held whole
  if (area.Empty()) return;
  // A pass's pixels may still be pending: written straight into one window's frame, they cost
  // less than written into the bitmap and copied; shown in more windows, they are written once.
  if (Parent().WindowCount() > 1) source.WritePendingPixels();
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    const std::int32_t sy = dh == sh ? y - dest.top : std::int32_t((y - dest.top) * sh / dh);
    TRGB32* to = surface.pixels + std::size_t(y) * std::size_t(surface.stride);
    if (dw == sw) {
      source.CopyRowPart(sy - held.top, area.left - dest.left - held.left, area.Width(), to + area.left);
    } else {
      const TRGB32* from = source.Row(sy - held.top);
      for (std::int32_t x = area.left; x < area.right; ++x) to[x] = from[(x - dest.left) * sw / dw];
    }
  }
}

TLabel::TLabel(TControlParent& Parent) : TControl(Parent) {
  font_.OnChange = [this] { Invalidate(); };
}

void TLabel::SetCaption(std::string Value) {
  caption_ = std::move(Value);
  Invalidate();
}

void TLabel::SetTransparent(bool Value) {
  transparent_ = Value;
  Invalidate();
}

void TLabel::SetAlignment(TAlignment Value) {
  alignment_ = Value;
  Invalidate();
}

void TLabel::SetLayout(TTextLayout Value) {
  layout_ = Value;
  Invalidate();
}

void TLabel::SetWordWrap(bool Value) {
  word_wrap_ = Value;
  Invalidate();
}

void TLabel::PaintTo(const platform::Surface& surface, const platform::Rect& clip, platform::Point at) {
  const platform::Rect bounds = BoundsAt(at);
  if (!transparent_) {
    const platform::Rect area = bounds.Intersect(clip);
    const TRGB32 colour = PixelOf(Parent().Color());
    for (std::int32_t y = area.top; y < area.bottom; ++y) {
      TRGB32* row = surface.pixels + std::size_t(y) * std::size_t(surface.stride);
      std::fill(row + area.left, row + area.right, colour);
    }
  }
  if (caption_.empty()) return;
  const std::u32string text = DecodeUtf8(caption_);
  const std::vector<std::u32string> lines =
      word_wrap_ ? TextLines(text, std::size_t(std::max(Width(), 0) / kFixedFontWidth)) : TextLines(text);
  PaintTextLines(surface, clip, bounds, lines, PixelOf(font_.Color()), alignment_, layout_);
}

void TLabel::WindowCreated() { PlaceRegion(); }

void TLabel::BoundsChanged() {
  if (region_ != 0) PlaceRegion();
}

// The pointer can be tracked only over a window of ours: the label's region lies on the
// window of the display that holds the label's centre.
void TLabel::PlaceRegion() {
  const TControlParent::TRegionHost host = Parent().RegionHostOf(BoundsRect());
  const platform::Rect bounds = BoundsRect().Offset(-host.origin.x, -host.origin.y);
  if (region_ != 0 && region_window_ == host.window) {
    Backend().MoveTrackingRegion(region_, bounds);
    return;
  }
  if (region_ != 0) Backend().DestroyTrackingRegion(region_);
  pointer_inside_ = false;
  region_window_ = host.window;
  region_ = host.window == 0 ? 0 : Backend().CreateTrackingRegion(host.window, bounds);
}

void TLabel::KeepAroundPointer(platform::Point pointer) {
  if (BoundsRect().Contains(pointer)) return;
  SetBounds(pointer.x - Width() / 2, pointer.y - Height() / 2, Width(), Height());
}

void TLabel::PointerLeft() {
  // Only a pointer seen over the label can leave it.
  if (!pointer_inside_) return;
  pointer_inside_ = false;
  if (OnMouseLeave) OnMouseLeave(this);
}

}  // namespace vorlendaze::toolkit
