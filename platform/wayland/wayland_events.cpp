// The event loop (the compositor's events, termination signals, the wait for the next timer or
// frame) and the seats' input turned into window events.
#include <algorithm>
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

std::optional<PointerRegions::Place> WaylandBackend::PlaceOf(wl_surface* surface, double x, double y) {
  const OurWindow* found = FindBySurface(surface);
  if (!found) return std::nullopt;
  return PointerRegions::Place{IdOf(found), SurfaceToPixels(*found, x, y)};
}

void WaylandBackend::TakePendingPointer() {
  if (!pending_pointer_) return;
  const PendingPointer pending = *pending_pointer_;
  pending_pointer_.reset();
  if (pending.came_from)
    if (const auto from = PlaceOf(pending.surface, pending.came_from->first, pending.came_from->second))
      regions_.CameFrom(*from);
  if (pending.at)
    if (const auto at = PlaceOf(pending.surface, pending.at->first, pending.at->second)) {
      regions_.At(*at, posix::MonotonicNs());
      last_reported_ = Reported{at->window, pending.at->first, pending.at->second};
    }
}

void WaylandBackend::PointerLeft(wl_surface* surface) {
  TakePendingPointer();
  if (const OurWindow* found = FindBySurface(surface)) regions_.Left(IdOf(found), posix::MonotonicNs());
}

void WaylandBackend::KeyPressed(wl_surface* surface, std::uint32_t key) {
  OurWindow* window = FindBySurface(surface);
  if (!window) window = MainWindow();  // exclusive keyboard: whatever has it, it is for us
  if (window && !window->events) window = MainWindow();
  if (window && window->events) window->events->KeyDown(key);
}

// ---- the loop ----

bool WaylandBackend::DeliverCrossings() {
  bool delivered = false;
  for (const PointerRegions::Crossing& crossing : regions_.Take(posix::MonotonicNs())) {
    OurWindow* window = Find(crossing.window);
    if (!window || !window->events) window = MainWindow();
    if (!window || !window->events) continue;
    if (crossing.entered)
      window->events->PointerEntered(crossing.region);
    else
      window->events->PointerLeft(crossing.region);
    delivered = true;
  }
  return delivered;
}

// Windows follow the outputs: one whose output went, or whose surface the compositor took
// away, loses it; the primary window's goes on on the primary output, if there is one.
void WaylandBackend::FollowOutputs() {
  for (auto& [id, window] : windows_) {
    if (!window.cover) continue;
    const std::uint32_t output = window.cover->MadeFor();
    const bool gone = output != 0 && std::none_of(connection_->Outputs().begin(), connection_->Outputs().end(),
                                                  [output](const auto& o) { return o->name == output; });
    if (gone || window.cover->Closed()) Lose(window);
  }
  OurWindow* main = MainWindow();
  if (main && !main->cover)
    if (Output* primary = PrimaryOutput()) {
      main->cover = MakeCover(primary);
      main->cover->SetTitle(main->caption);
      Watch(main_, *main->cover);
      if (main->cover->Closed()) Lose(*main);
    }
  if (retake_pointer_ && last_reported_)
    if (OurWindow* window = Find(last_reported_->window); window && window->cover)
      regions_.At(PointerRegions::Place{last_reported_->window, SurfaceToPixels(*window, last_reported_->x, last_reported_->y)},
                  posix::MonotonicNs());
  retake_pointer_ = false;
}

bool WaylandBackend::DeliverDue() {
  TakePendingPointer();
  bool delivered = false;
  OurWindow* main = MainWindow();
  // Until a window exists the signal stays in the pipe, to be delivered to it.
  if (main && signals_.Take()) {
    if (main->events) main->events->CloseRequested();
    delivered = true;
  }
  if (displays_changed_ && main) {
    displays_changed_ = false;
    FollowOutputs();
    if (main->events) main->events->DisplaysChanged();
    delivered = true;
  }
  for (auto& [id, window] : windows_) {
    WindowEvents* events = window.events;
    if (window.activation_due && window.cover && window.cover->Configured()) {
      window.activation_due = false;
      if (events) events->Activated();
      delivered = true;
    }
    if (window.close_due) {
      window.close_due = false;
      if (events) events->CloseRequested();
      delivered = true;
    }
  }
  delivered |= DeliverCrossings();
  return delivered;
}

std::optional<std::uint64_t> WaylandBackend::NextWakeNs() {
  std::optional<std::uint64_t> next = regions_.NextDueNs();
  if (DisplaysAsleep()) return next;  // only the bus's word wakes the frames
  const std::uint64_t now = posix::MonotonicNs();
  for (auto& [id, window] : windows_) {
    // A frame whose wait has ended wakes nobody: another display's window presents only with
    // the primary one's passes, and would otherwise keep the wait from ever starting.
    if (!window.frames || !window.cover || !window.frames->Pending(now)) continue;
    if (const auto due = window.frames->WakeAtNs(); due && (!next || *due < *next)) next = due;
  }
  return next;
}

void WaylandBackend::PumpEvents(std::optional<std::uint64_t> wait_until_ms) {
  bool delivered = DeliverDue();
  for (;;) {
    std::optional<timespec> timeout;  // none: take what has arrived, do not wait
    // When a frame waiting on the clock is free, taken before the wait: that ends it.
    const std::optional<std::uint64_t> frame_due = NextWakeNs();
    if (wait_until_ms && !delivered) {
      // Nanoseconds: a frame's time falls between milliseconds.
      const std::uint64_t now = posix::MonotonicNs();
      std::uint64_t wake = *wait_until_ms * kNsPerMs;
      if (frame_due) wake = std::min(wake, *frame_due);
      const std::uint64_t wait_ns = wake > now ? wake - now : 0;
      timeout = timespec{time_t(wait_ns / 1'000'000'000u), long(wait_ns % 1'000'000'000u)};
    }
    pollfd also[] = {{MainWindow() ? signals_.Fd() : -1, POLLIN, 0},
                     {power_save_ ? power_save_->Fd() : -1, power_save_ ? power_save_->Events() : short(0), 0}};
    const int dispatched = connection_->Dispatch(timeout, also);
    // The displays switched on or off: the frames waiting on them are to be asked again.
    if (power_save_ && also[1].revents != 0) delivered |= power_save_->Dispatch();
    delivered |= DeliverDue();
    if (dispatched > 0 || delivered || !wait_until_ms) return;
    const std::uint64_t now = posix::MonotonicNs();
    if (now >= *wait_until_ms * kNsPerMs) return;
    if (frame_due && *frame_due <= now) return;
  }
}

}  // namespace vorlendaze::platform::wayland
