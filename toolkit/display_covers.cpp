/*
 * Repeats a form on the other displays, with one window for each distinct display rectangle. Plan
 * settles which displays need a cover, Show then creates the windows still lacking, Invalidate
 * translates changes on the form into areas of each cover, and Paint draws and presents them. The
 * areas gather in a cover's dirty rectangle until a frame is free. A window id of 0 marks a cover
 * that is planned but not yet shown.
 */
#include "toolkit/display_covers.h"

#include <algorithm>
#include <cstddef>

#include "toolkit/controls.h"
#include "toolkit/placement.h"
#include "toolkit/program.h"
#include "toolkit/window_paint.h"

namespace vorlendaze::toolkit {
namespace {

platform::Size SizeOf(const platform::Rect& r) { return {r.Width(), r.Height()}; }

}  // namespace

void TDisplayCovers::Plan(const platform::Rect& own) {
  std::vector<platform::Rect> wanted;
  for (const platform::Monitor& monitor : Backend().Monitors()) {
    // A display that mirrors ours shows the form already.
    if (monitor.bounds.Empty() || monitor.bounds == own) continue;
    if (std::find(wanted.begin(), wanted.end(), monitor.bounds) == wanted.end()) wanted.push_back(monitor.bounds);
  }
  // Covers whose display is still there keep their windows and dirty areas, so planning again does
  // not recreate them.
  std::erase_if(covers_, [&](const Cover& cover) {
    if (std::find(wanted.begin(), wanted.end(), cover.bounds) != wanted.end()) return false;
    if (cover.window != 0) Backend().DestroyWindow(cover.window);
    dropped_ = true;
    return true;
  });
  for (const platform::Rect& bounds : wanted) {
    const bool known = std::any_of(covers_.begin(), covers_.end(), [&](const Cover& c) { return c.bounds == bounds; });
    if (!known) covers_.push_back(Cover{bounds, 0, std::nullopt, {}});
  }
}

bool TDisplayCovers::Show(const platform::WindowParams& params, platform::Cursor cursor) {
  // Reads and resets the flag, so a dropped cover is reported by one Show call and not by the
  // next.
  bool changed = dropped_;
  dropped_ = false;
  for (Cover& cover : covers_) {
    if (cover.window != 0) continue;
    platform::WindowParams own = params;
    own.bounds = cover.bounds;
    cover.window = Backend().CreateWindow(own);
    Backend().SetCursor(cover.window, cursor);
    Backend().ShowWindow(cover.window, true);
    // Client coordinates start at 0, 0 wherever the display lies: one at x 1920, 1920 wide and
    // 1080 high, is marked from 0, 0 to 1920, 1080.
    cover.dirty = platform::Rect{0, 0, cover.bounds.Width(), cover.bounds.Height()};
    changed = true;
  }
  return changed;
}

// The destructor comes here too, so the backend has to outlive covers that have windows.
void TDisplayCovers::Clear() {
  for (const Cover& cover : covers_) {
    if (cover.window != 0) Backend().DestroyWindow(cover.window);
  }
  covers_.clear();
  dropped_ = false;
}

void TDisplayCovers::SetCursor(platform::Cursor cursor) {
  for (const Cover& cover : covers_) {
    if (cover.window != 0) Backend().SetCursor(cover.window, cursor);
  }
}

void TDisplayCovers::Invalidate(const platform::Rect& area, bool all, platform::Size form,
                                const std::vector<TControl*>& controls) {
  for (Cover& cover : covers_) {
    const platform::Size size = SizeOf(cover.bounds);
    platform::Rect marked = all ? platform::Rect{0, 0, size.width, size.height} : platform::Rect{};
    for (const TControl* control : controls) {
      if (all) break;
      const platform::Rect changed = control->BoundsRect().Intersect(area);
      if (changed.Empty()) continue;
      // The changed part moves by as much as the control itself is shifted on this cover: with
      // Left 100 placed at 300, a change at x 120 is marked at 320.
      const platform::Point at = PlacedIn(*control, form, size);
      marked = marked.Union(changed.Offset(at.x - control->Left(), at.y - control->Top()));
    }
    if (!marked.Empty()) cover.dirty = cover.dirty ? cover.dirty->Union(marked) : marked;
  }
}

void TDisplayCovers::Paint(platform::Size form, TRGB32 colour, const std::vector<TControl*>& controls) {
  for (Cover& cover : covers_) {
    if (cover.window == 0) continue;
    const platform::Size size = SizeOf(cover.bounds);
    const auto place = [&](const TControl& control) { return PlacedIn(control, form, size); };
    // A control that moved (a picture of another size centred again) leaves its old place too.
    // Compared in place: a pass allocates nothing.
    bool moved = cover.placed.size() != controls.size();
    for (std::size_t i = 0; !moved && i < controls.size(); ++i)
      moved = cover.placed[i] != controls[i]->BoundsAt(place(*controls[i]));
    if (moved) {
      // The old places are marked before the list is rebuilt, or they would be lost and not
      // repainted. This comes before the test for a pending frame, so the marks outlast a skipped
      // pass.
      for (const platform::Rect& r : cover.placed) cover.dirty = cover.dirty ? cover.dirty->Union(r) : r;
      cover.placed.clear();
      for (const TControl* control : controls) cover.placed.push_back(control->BoundsAt(place(*control)));
      for (const platform::Rect& r : cover.placed) cover.dirty = cover.dirty ? cover.dirty->Union(r) : r;
    }
    if (!cover.dirty || Backend().FramePending(cover.window)) continue;
    const platform::FrameBuffer frame = Backend().AcquireFrame(cover.window);
    if (frame.surface.pixels == nullptr) continue;  // no buffer free: the marked area waits
    const platform::Rect clip = PaintFrame(frame, *cover.dirty, colour, controls, place);
    // Reset after drawing, so the early exits above keep the area for a later pass.
    cover.dirty.reset();
    if (clip.Empty()) continue;
    Backend().Present(cover.window, clip);
  }
}

}  // namespace vorlendaze::toolkit
