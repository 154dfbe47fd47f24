// Tracking regions: rectangles of a window that report the pointer entering and leaving.
// They are hit-tested in the window's own pointer messages (no child windows), with
// TrackMouseEvent telling when the pointer left the window altogether.
#include "platform/win32/win32_backend.h"

namespace vorlendaze::platform::win32 {

namespace {

bool Contains(const Rect& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

RegionId Win32Backend::CreateTrackingRegion(WindowId window, const Rect& bounds) {
  if (Find(window) == nullptr) return 0;
  const RegionId id = next_region_++;
  regions_[id] = RegionRecord{window, bounds, false};
  pointer_check_pending_ = true;
  return id;
}

void Win32Backend::MoveTrackingRegion(RegionId region, const Rect& bounds) {
  const auto it = regions_.find(region);
  if (it == regions_.end()) return;
  it->second.bounds = bounds;
  pointer_check_pending_ = true;
}

void Win32Backend::DestroyTrackingRegion(RegionId region) { regions_.erase(region); }

// A move message is judged where the pointer is now, not where the message says: a queued
// move can be older than the pointer (Wine queues the echo of a program's SetCursorPos after
// the move itself), and the regions must end up where the pointer did.
void Win32Backend::PointerMoved(WindowRecord& window, POINT reported) {
  POINT now{};
  if (GetCursorPos(&now) && ScreenToClient(window.hwnd, &now)) reported = now;
  PointerAt(window, reported);
}

void Win32Backend::PointerAt(WindowRecord& window, POINT client) {
  if (!window.leave_tracked) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window.hwnd, 0};
    window.leave_tracked = TrackMouseEvent(&track) != FALSE;
  }
  for (auto& [id, region] : regions_) {
    if (region.window != window.id) continue;
    const bool inside = Contains(region.bounds, client);
    if (inside == region.inside) continue;
    // Left because the displays changed under a still pointer: no leave at all.
    if (!inside && LookAtDisplays(true)) return;
    region.inside = inside;
    Queue(window.id, inside ? EventKind::PointerEntered : EventKind::PointerLeft, id);
  }
}

// The window no longer has the pointer. A pointer that stands still over a region lost it to
// a window that appeared above; it has not left the region.
void Win32Backend::PointerGone(WindowRecord& window) {
  window.leave_tracked = false;
  POINT client{};
  const bool known = GetCursorPos(&client) && ScreenToClient(window.hwnd, &client);
  for (auto& [id, region] : regions_) {
    if (region.window != window.id || !region.inside) continue;
    if (known && Contains(region.bounds, client)) {
      region.taken_away = true;
      continue;
    }
    if (LookAtDisplays(true)) return;
    region.inside = false;
    region.taken_away = false;
    Queue(window.id, EventKind::PointerLeft, id);
  }
}

bool Win32Backend::CheckPointerTakenAway() {
  bool waiting = false;
  POINT screen{};
  const bool known = GetCursorPos(&screen);
  for (auto& [id, region] : regions_) {
    if (!region.taken_away) continue;
    WindowRecord* window = Find(region.window);
    POINT client = screen;
    if (window == nullptr || window->hwnd == nullptr || !known || !ScreenToClient(window->hwnd, &client)) continue;
    if (!Contains(region.bounds, client)) {
      if (LookAtDisplays(true)) return false;
      region.taken_away = false;
      region.inside = false;
      Queue(window->id, EventKind::PointerLeft, id);
    } else if (WindowFromPoint(screen) == window->hwnd) {
      region.taken_away = false;  // back with us: its own pointer messages report it again
      PointerAt(*window, client);
    } else {
      waiting = true;
    }
  }
  return waiting;
}

// Windows appearing or regions moving under a pointer that stands still: the pointer is
// where it is, so it is looked at once, as a pointer move to the same place would report it.
void Win32Backend::CheckPointerNow() {
  pointer_check_pending_ = false;
  POINT screen{};
  if (!GetCursorPos(&screen)) return;
  const HWND under = WindowFromPoint(screen);
  for (auto& [id, window] : windows_) {
    if (window->hwnd == nullptr || window->hwnd != under) continue;
    POINT client = screen;
    ScreenToClient(window->hwnd, &client);
    PointerAt(*window, client);
  }
}

}  // namespace vorlendaze::platform::win32
