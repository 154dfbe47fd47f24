#include "toolkit/window_paint.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "toolkit/controls.h"

namespace vorlendaze::toolkit {

void PaintWindow(const platform::Surface& surface, const platform::Rect& clip, TRGB32 colour,
                 const std::vector<TControl*>& controls,
                 const std::function<platform::Point(const TControl&)>& place) {
  platform::Rect covered;
  for (const TControl* control : controls) {
    const platform::Rect area = control->Visible() ? control->OpaqueArea(place(*control)).Intersect(clip) : platform::Rect{};
    if (!area.Empty() && std::int64_t(area.Width()) * area.Height() > std::int64_t(covered.Width()) * covered.Height()) {
      covered = area;
    }
  }
  for (std::int32_t y = clip.top; y < clip.bottom; ++y) {
    TRGB32* row = surface.pixels + std::size_t(y) * std::size_t(surface.stride);
    if (!covered.Empty() && y >= covered.top && y < covered.bottom) {
      std::fill(row + clip.left, row + covered.left, colour);
      std::fill(row + covered.right, row + clip.right, colour);
    } else {
      std::fill(row + clip.left, row + clip.right, colour);
    }
  }
  for (TControl* control : controls) {
    if (control->Visible()) control->PaintTo(surface, clip, place(*control));
  }
}

}  // namespace vorlendaze::toolkit
