// The event loop (the compositor's events, termination signals, the wait for the next timer or
// frame) and the seats' input turned into window events.
#include <cmath>

#include "platform/wayland/wayland_backend.h"
#include "platform/posix/posix_clock.h"

namespace vorlendaze::platform::wayland {

namespace {
constexpr std::uint64_t kNsPerMs = 1'000'000;
}

// ---- input ----

bool WaylandBackend::HidesPointer(wl_surface* surface) {
  const OurWindow* window = FindBySurface(surface);
  return window && window->cursor == Cursor::Hidden;
}

Point WaylandBackend::SurfaceToPixels(const OurWindow& window, double x, double y) const {
  // Surface units to the output's pixels, which are the window's.
  const Placement& where = window.cover->Where();
  const double sx = where.logical.width > 0 ? double(where.pixels.width) / where.logical.width : 1.0;
  const double sy = where.logical.height > 0 ? double(where.pixels.height) / where.logical.height : 1.0;
  return Point{std::int32_t(std::floor(x * sx)), std::int32_t(std::floor(y * sy))};
}

void WaylandBackend::PointerCameFrom(wl_surface* surface, double x, double y) {
  // A place already waiting (the enter read with this motion) is where it came to first.
  if (pending_pointer_ && (pending_pointer_->surface != surface || pending_pointer_->at)) TakePendingPointer();
  if (!pending_pointer_) pending_pointer_ = PendingPointer{surface, {}, {}};
  pending_pointer_->came_from = std::pair{x, y};
}

void WaylandBackend::PointerAt(wl_surface* surface, double x, double y) {
  if (pending_pointer_ && pending_pointer_->surface != surface) TakePendingPointer();
  if (!pending_pointer_) pending_pointer_ = PendingPointer{surface, {}, {}};
  pending_pointer_->at = std::pair{x, y};
}

void WaylandBackend::TakePendingPointer() {
  if (!pending_pointer_) return;
  const PendingPointer pending = *pending_pointer_;
  pending_pointer_.reset();
  if (pending.came_from) TakePointerCameFrom(pending.surface, pending.came_from->first, pending.came_from->second);
  if (pending.at) TakePointerAt(pending.surface, pending.at->first, pending.at->second);
}

void WaylandBackend::TakePointerCameFrom(wl_surface* surface, double x, double y) {
  const OurWindow* found = FindBySurface(surface);
  // Only while the pointer is still where it was first seen: that place was where it entered
  // after moving, not where it stood.
  if (!found || !first_seen_ || pointer_ != first_seen_) return;
  const Point from = SurfaceToPixels(*found, x, y);
  const std::int32_t dx = from.x - first_seen_->x, dy = from.y - first_seen_->y;
  for (auto& [id, region] : regions_) {
    const Rect& b = region.bounds;
    // The regions placed around where it was first seen move with it.
    if (b.left != first_seen_->x - b.Width() / 2 || b.top != first_seen_->y - b.Height() / 2) continue;
    region.bounds = Rect{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
  }
  first_seen_ = from;
  pointer_ = from;
}

void WaylandBackend::TakePointerAt(wl_surface* surface, double x, double y) {
  OurWindow* found = FindBySurface(surface);
  if (!found) return;
  const Point at = SurfaceToPixels(*found, x, y);
  pointer_ = at;
  if (!first_seen_) {
    first_seen_ = at;
    for (auto& [id, region] : regions_) region.bounds = Placed(region.bounds);
  }
  WindowId window_id = 0;
  for (auto& [id, window] : windows_)
    if (&window == found) window_id = id;
  for (auto& [id, region] : regions_) {
    if (region.window != window_id) continue;
    const bool inside = region.bounds.Contains(at);
    if (inside == region.inside) continue;
    region.inside = inside;
    if (!found->events) continue;
    if (inside)
      found->events->PointerEntered(id);
    else
      found->events->PointerLeft(id);
  }
}

void WaylandBackend::PointerLeft(wl_surface* surface) {
  TakePendingPointer();
  OurWindow* found = FindBySurface(surface);
  if (!found) return;
  pointer_.reset();
  for (auto& [id, region] : regions_) {
    if (!region.inside || Find(region.window) != found) continue;
    region.inside = false;
    if (found->events) found->events->PointerLeft(id);
  }
}

void WaylandBackend::KeyPressed(wl_surface* surface, std::uint32_t key) {
  OurWindow* window = FindBySurface(surface);
  if (!window) window = MainWindow();  // exclusive keyboard: whatever has it, it is for us
  if (window && window->events) window->events->KeyDown(key);
}

// ---- the loop ----

bool WaylandBackend::DeliverDue() {
  TakePendingPointer();
  bool delivered = false;
  OurWindow* main = MainWindow();
  // Until a window exists the signal stays in the pipe, to be delivered to it.
  if (main && signals_.Take()) {
    if (main->events) main->events->CloseRequested();
    delivered = true;
  }
  for (auto& [id, window] : windows_) {
    if (window.cover && window.cover->Closed()) window.closed = true;
    WindowEvents* events = window.events;
    if (window.activation_due && window.cover && window.cover->Configured()) {
      window.activation_due = false;
      if (events) events->Activated();
      delivered = true;
    }
    if (window.resize_due) {
      window.resize_due = false;
      if (events && &window == main) events->DisplaysChanged();
      delivered = true;
    }
    if (window.close_due) {
      window.close_due = false;
      if (events) events->CloseRequested();
      delivered = true;
    }
  }
  return delivered;
}

std::optional<std::uint64_t> WaylandBackend::NextFrameDueNs() {
  std::optional<std::uint64_t> next;
  for (auto& [id, window] : windows_) {
    if (!window.frames || window.closed) continue;
    if (const auto due = window.frames->WakeAtNs(); due && (!next || *due < *next)) next = due;
  }
  return next;
}

void WaylandBackend::PumpEvents(std::optional<std::uint64_t> wait_until_ms) {
  bool delivered = DeliverDue();
  for (;;) {
    std::optional<timespec> timeout;  // none: take what has arrived, do not wait
    if (wait_until_ms && !delivered) {
      // Nanoseconds: a frame's time falls between milliseconds.
      const std::uint64_t now = posix::MonotonicNs();
      std::uint64_t wake = *wait_until_ms * kNsPerMs;
      if (const auto frame_due = NextFrameDueNs()) wake = std::min(wake, *frame_due);
      const std::uint64_t wait_ns = wake > now ? wake - now : 0;
      timeout = timespec{time_t(wait_ns / 1'000'000'000u), long(wait_ns % 1'000'000'000u)};
    }
    bool signalled = false;
    const int dispatched = connection_->Dispatch(timeout, MainWindow() ? signals_.Fd() : -1, signalled);
    delivered |= DeliverDue();
    if (dispatched > 0 || delivered || !wait_until_ms) return;
    const std::uint64_t now = posix::MonotonicNs();
    if (now >= *wait_until_ms * kNsPerMs) return;
    if (const auto frame_due = NextFrameDueNs(); frame_due && *frame_due <= now) return;
  }
}

}  // namespace vorlendaze::platform::wayland
