/*
 * Repaints the changed part of a window's frame buffer: background first, then the visible
 * controls in list order, so later ones lie on top. PaintFrame also fills what the buffer still
 * lacks, and PaintFrameMore builds on it for repeated painting into one buffer, carrying the drawn
 * area from call to call.
 */
#include "toolkit/window_paint.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "toolkit/controls.h"

namespace vorlendaze::toolkit {

namespace {

// The clip must lie inside the surface, since rows are filled without further checks; PaintFrame
// cuts its rectangles to the buffer first.
void PaintWindow(const platform::Surface& surface, const platform::Rect& clip, TRGB32 colour,
                 const std::vector<TControl*>& controls,
                 const std::function<platform::Point(const TControl&)>& place) {
  platform::Rect covered;
  for (const TControl* control : controls) {
    const platform::Rect area = control->Visible() ? control->OpaqueArea(place(*control)).Intersect(clip) : platform::Rect{};
    // Picks the largest opaque area, whose background need not be filled because its control
    // paints over it. The product is taken in 64 bits: 50000 by 50000 would overflow 32.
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

// What of `whole` lies outside `hole`: up to four bands (above, below, left, right of it).
std::array<platform::Rect, 4> Outside(const platform::Rect& whole, const platform::Rect& hole) {
  const platform::Rect meet = whole.Intersect(hole);
  if (meet.Empty()) return {whole, {}, {}, {}};
  // The bands do not overlap. For a whole of 0,0,10,10 and a hole of 2,3,6,8 they are 0,0,10,3
  // above, 0,8,10,10 below, 0,3,2,8 left and 6,3,10,8 right.
  return {platform::Rect{whole.left, whole.top, whole.right, meet.top},
          platform::Rect{whole.left, meet.bottom, whole.right, whole.bottom},
          platform::Rect{whole.left, meet.top, meet.left, meet.bottom},
          platform::Rect{meet.right, meet.top, whole.right, meet.bottom}};
}

}  // namespace

platform::Rect PaintFrame(const platform::FrameBuffer& frame, const platform::Rect& changed, TRGB32 colour,
                          const std::vector<TControl*>& controls,
                          const std::function<platform::Point(const TControl&)>& place) {
  const platform::Surface& surface = frame.surface;
  if (surface.pixels == nullptr) return {};
  const platform::Rect buffer{0, 0, surface.width, surface.height};
  const platform::Rect clip = changed.Intersect(buffer);
  if (clip.Empty()) return {};
  PaintWindow(surface, clip, colour, controls, place);
  // The clip is already painted, so only the lacking parts around it remain.
  for (const platform::Rect& band : Outside(frame.lacking.Intersect(buffer), clip))
    if (!band.Empty()) PaintWindow(surface, band, colour, controls, place);
  // Leaves out the extra bands: the result tells what changed, not all that was painted.
  return clip;
}

void PaintFrameMore(platform::FrameBuffer frame, const platform::Rect& changed, TRGB32 colour,
                    const std::vector<TControl*>& controls,
                    const std::function<platform::Point(const TControl&)>& place, std::optional<DrawnFrame>& drawn) {
  const platform::Surface& surface = frame.surface;
  // The same pixels at the same size were completed by the earlier call, so the lacking part is
  // dropped; frame is a copy, and the caller's stays as it was.
  if (drawn && drawn->surface.pixels == surface.pixels && drawn->surface.width == surface.width &&
      drawn->surface.height == surface.height)
    frame.lacking = {};
  const platform::Rect clip = PaintFrame(frame, changed, colour, controls, place);
  // Nothing painted leaves the earlier record untouched.
  if (clip.Empty()) return;
  drawn = DrawnFrame{drawn ? drawn->area.Union(clip) : clip, surface};
}

}  // namespace vorlendaze::toolkit
