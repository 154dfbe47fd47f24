// The event loop: X events, termination signals and the wait for the next timer deadline.
#include <X11/extensions/Xpresent.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>

#include <algorithm>
#include <climits>

#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_outputs.h"
#include "platform/posix/posix_clock.h"

namespace vorlendaze::platform::x11 {

namespace {
constexpr std::uint64_t kCatchUpEveryMs = 50;
// Often enough that a display set without an event is covered within a second; one round trip.
constexpr std::uint64_t kLookAtDisplaysEveryMs = 400;
constexpr std::uint64_t kNsPerMs = 1'000'000;
}

void X11Backend::GrabKeyboard(OurWindow& window) {
  // Override-redirect windows get no focus from the window manager; a screen saver takes the
  // keyboard itself. An active grab also outranks the window manager's key bindings (F10,
  // Alt+Tab), so every key reaches us.
  {
    ErrorTrap trap(display_);
    XSetInputFocus(display_, window.xid, RevertToPointerRoot, CurrentTime);
  }
  window.keyboard_grabbed =
      XGrabKeyboard(display_, window.xid, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
}

void X11Backend::CheckPointerTakenAway(RegionId id) {
  auto found = regions_.find(id);
  if (found == regions_.end()) return;
  TrackingRegion& region = found->second;
  Window root = None, child = None;
  int root_x = 0, root_y = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  const bool same_screen =
      XQueryPointer(display_, region.xid, &root, &child, &root_x, &root_y, &x, &y, &buttons);
  if (same_screen && x >= 0 && y >= 0 && x < region.bounds.Width() && y < region.bounds.Height()) return;
  // The pointer really went elsewhere while it was taken away.
  region.taken_away = false;
  region.inside = false;
  const WindowId window_id = region.window;
  if (OurWindow* window = Find(window_id); window && window->events) window->events->PointerLeft(id);
}

// A window mapped while another client holds the pointer grabbed gets no EnterNotify for the
// region under the pointer, and no crossing at all when the grab ends elsewhere. Asked here, the
// pointer counts as inside, and is watched as taken away until a crossing says more.
void X11Backend::FindPointerInRegions(WindowId id) {
  for (auto& [region_id, region] : regions_) {
    if (region.window != id || region.xid == None || region.inside) continue;
    Window root = None, child = None;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int buttons = 0;
    if (!XQueryPointer(display_, region.xid, &root, &child, &root_x, &root_y, &x, &y, &buttons) || x < 0 || y < 0 ||
        x >= region.bounds.Width() || y >= region.bounds.Height())
      continue;
    region.inside = true;
    region.taken_away = true;
    if (OurWindow* window = Find(id); window && window->events) window->events->PointerEntered(region_id);
  }
}

bool X11Backend::KeyboardHeld() const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [](const auto& entry) { return entry.second.keyboard_grabbed && !entry.second.destroyed; });
}

std::uint64_t X11Backend::CatchUp() {
  const std::uint64_t now = NowMs();
  bool waiting = false;
  if (!KeyboardHeld()) {
    // The first shown window takes it: the main window while it is there.
    for (auto& [id, window] : windows_) {
      if (!window.wants_keyboard || !window.mapped_once || window.destroyed) continue;
      waiting = true;
      if (now >= next_catch_up_ms_) GrabKeyboard(window);
      break;
    }
  }
  std::vector<RegionId> taken_away;
  for (auto& [id, region] : regions_)
    if (region.taken_away) taken_away.push_back(id);
  if (!taken_away.empty()) {
    waiting = true;
    if (now >= next_catch_up_ms_)
      for (RegionId id : taken_away) CheckPointerTakenAway(id);  // may run handlers
  }
  std::uint64_t next = 0;
  if (waiting) {
    if (now >= next_catch_up_ms_) next_catch_up_ms_ = now + kCatchUpEveryMs;
    next = next_catch_up_ms_;
  }
  if (!host_ && MainWindow()) {
    if (now >= next_display_look_ms_) {
      next_display_look_ms_ = now + kLookAtDisplaysEveryMs;
      FollowDisplays();  // may run handlers
    }
    next = next == 0 ? next_display_look_ms_ : std::min(next, next_display_look_ms_);
  }
  return next;
}

void X11Backend::FollowDisplays() {
  if (host_) return;
  std::vector<Rect> displays = MonitorRectsOnRoot(display_);
  if (displays == displays_) return;
  const bool origin_moved = displays.front().left != displays_.front().left || displays.front().top != displays_.front().top;
  displays_ = std::move(displays);
  // Screen coordinates start at the primary's corner: a window keeps its screen coordinates.
  if (origin_moved) {
    moved_from_serial_ = NextRequest(display_);
    for (auto& [id, window] : windows_)
      if (window.host == None) MoveResize(window, window.bounds);
    moved_until_serial_ = NextRequest(display_);
  }
  for (auto& [id, window] : windows_) FollowDisplayRate(window);
  // A preview follows its host's window, not the displays.
  if (OurWindow* main = MainWindow(); main && main->events && main->host == None) main->events->DisplaysChanged();
}

void X11Backend::DispatchSignals() {
  OurWindow* main = MainWindow();
  // Until a window exists the signal stays in the pipe, to be delivered to it.
  if (!main || !signals_.Take()) return;
  if (main->events) main->events->CloseRequested();
}

void X11Backend::DispatchCrossing(const XCrossingEvent& crossing) {
  for (auto& [id, region] : regions_) {
    if (region.xid != crossing.window) continue;
    const WindowId window_id = region.window;
    OurWindow* window = Find(window_id);
    if (!window || !window->events) return;
    // Grab crossings are not pointer motion: a pointer grab (a menu, a window manager's
    // key binding) reports the pointer leaving while it stays put, and its release reports
    // it back. Keyboard grabs, ours included, only move the focus and cause none of these.
    // Nor is a window mapped over the region: the pointer leaves the region for it without
    // moving, which the leave's own pointer position shows.
    const bool we_moved = crossing.serial >= moved_from_serial_ && crossing.serial < moved_until_serial_;
    if (crossing.type == EnterNotify) {
      if (crossing.mode == NotifyGrab) return;
      region.taken_away = false;
      if (region.inside) return;
      region.inside = true;
      window->events->PointerEntered(id);
    } else {
      if (!region.inside) return;
      const bool still_over = crossing.same_screen && crossing.x >= 0 && crossing.y >= 0 &&
                              crossing.x < region.bounds.Width() && crossing.y < region.bounds.Height();
      if (crossing.mode == NotifyGrab || (crossing.mode == NotifyNormal && (still_over || we_moved))) {
        region.taken_away = true;  // looked at again in CatchUp
        return;
      }
      if (crossing.mode != NotifyNormal) return;
      region.inside = false;
      window->events->PointerLeft(id);
    }
    return;
  }
}

void X11Backend::DispatchPresent(XEvent& event) {
  if (!XGetEventData(display_, &event.xcookie)) return;
  if (event.xcookie.evtype == PresentCompleteNotify) {
    const auto* complete = static_cast<const XPresentCompleteNotifyEvent*>(event.xcookie.data);
    for (auto& [id, window] : windows_)
      if (window.xid == complete->window && window.frames && complete->kind == PresentCompleteKindPixmap)
        window.frames->Completed(complete->serial_number, complete->ust, complete->msc);
  }
  XFreeEventData(display_, &event.xcookie);
}

std::optional<std::uint64_t> X11Backend::NextFrameDueNs() {
  std::optional<std::uint64_t> next;
  for (auto& [id, window] : windows_) {
    if (!window.frames || PutAway(window)) continue;
    if (const auto due = window.frames->WakeAtNs(); due && (!next || *due < *next)) next = due;
  }
  return next;
}

void X11Backend::DispatchHostEvent(const XEvent& event) {
  if (event.type == MapNotify && event.xmap.window == host_->xid) host_->unmapped = false;
  if (event.type == UnmapNotify && event.xunmap.window == host_->xid) host_->unmapped = true;
  if (event.type != ConfigureNotify) return;  // its end reaches us as our own window's
  for (auto& [id, window] : windows_) FollowDisplayRate(window);  // moved to another display?
  const Size size{event.xconfigure.width, event.xconfigure.height};
  if (size == host_->announced) return;  // moved, restacked: the display is the same
  host_->announced = size;
  if (OurWindow* main = MainWindow(); main && main->events) main->events->DisplaysChanged();
}

void X11Backend::DispatchRootEvent(XEvent& event) {
  if (event.type == MapNotify) {
    docks_.WindowAppeared();
    return;
  }
  // The root's own changes of size, not its children's.
  if (event.type != ConfigureNotify || event.xconfigure.window != DefaultRootWindow(display_)) return;
  XRRUpdateConfiguration(&event);  // Xlib's idea of the screen's size, which RandR answers use
  FollowDisplays();
}

void X11Backend::Dispatch(XEvent& event) {
  if (event.type == GenericEvent && event.xcookie.extension == present_.opcode) {
    DispatchPresent(event);
    return;
  }
  if (randr_event_base_ >= 0 &&
      (event.type == randr_event_base_ + RRScreenChangeNotify || event.type == randr_event_base_ + RRNotify)) {
    XRRUpdateConfiguration(&event);
    for (auto& [id, window] : windows_) FollowDisplayRate(window);
    FollowDisplays();
    return;
  }
  if (host_ && event.xany.window == host_->xid) {
    DispatchHostEvent(event);
    return;
  }
  if (!host_ && event.xany.window == DefaultRootWindow(display_)) {
    DispatchRootEvent(event);
    return;
  }
  if (event.type == EnterNotify || event.type == LeaveNotify) {
    DispatchCrossing(event.xcrossing);
    return;
  }
  if (event.type == DestroyNotify) docks_.Forget(event.xdestroywindow.window);
  if (event.type == MapNotify && docks_.MappedAgain(event.xmap.window)) return;
  WindowId id = 0;
  for (auto& [window_id, window] : windows_)
    if (window.xid == event.xany.window) id = window_id;
  OurWindow* window = Find(id);
  if (!window) return;
  WindowEvents* events = window->events;

  switch (event.type) {
    case Expose:
      if (BackBufferImage* shown = window->images ? window->images->Shown() : nullptr)
        shown->Put(window->xid, GcFor(*window),
                   Rect{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                        event.xexpose.y + event.xexpose.height});
      break;
    case MapNotify:
      if (window->mapped_once) break;
      window->mapped_once = true;
      if (window->wants_keyboard && !KeyboardHeld()) GrabKeyboard(*window);
      FindPointerInRegions(id);
      if (events) events->Activated();  // queued by the toolkit; its handler runs after the pump
      break;
    case ConfigureNotify:
      FollowDisplayRate(*window);  // moved onto another display?
      break;
    case UnmapNotify:
      window->keyboard_grabbed = false;  // a grab ends when its window stops being viewable
      break;
    case VisibilityNotify:
      // Our unmanaged top-level window covers the display (no window manager stacks it):
      // whatever is mapped over it later, a popup or a notification, goes below.
      if (window->unmanaged && window->host == None && event.xvisibility.state != VisibilityUnobscured) {
        ErrorTrap trap(display_);
        XRaiseWindow(display_, window->xid);
      }
      break;
    case DestroyNotify:
      // Only the server destroys our windows behind our back: the host went and took us along.
      window->destroyed = true;
      if (window->frames) window->frames->WindowDestroyed();
      window->images.reset();
      if (events) events->CloseRequested();
      break;
    case KeyPress:
      if (events) events->KeyDown(event.xkey.keycode);
      break;
    case ClientMessage:
      if (event.xclient.message_type == atoms_.wm_protocols &&
          Atom(event.xclient.data.l[0]) == atoms_.wm_delete_window && events)
        events->CloseRequested();
      break;
    default:
      break;
  }
}

void X11Backend::PumpEvents(std::optional<std::uint64_t> wait_until_ms) {
  DispatchSignals();
  std::uint64_t catch_up_at = CatchUp();
  for (;;) {
    bool dispatched = false;
    while (XPending(display_) > 0) {  // XPending also sends what is still buffered
      XEvent event;
      XNextEvent(display_, &event);
      Dispatch(event);
      dispatched = true;
    }
    if (dispatched || !wait_until_ms) return;
    // Nanoseconds: a frame deadline falls between milliseconds.
    const std::uint64_t now = posix::MonotonicNs();
    const std::uint64_t until = *wait_until_ms * kNsPerMs;
    if (now >= until) return;
    std::uint64_t wake = until;
    if (catch_up_at != 0) wake = std::min(wake, std::max(catch_up_at * kNsPerMs, now));
    if (const auto frame_due = NextFrameDueNs()) {
      if (*frame_due <= now) return;  // the frame waited for counts as shown
      wake = std::min(wake, *frame_due);
    }
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {signals_.Fd(), POLLIN, 0}};
    const nfds_t count = (signals_.Fd() >= 0 && MainWindow()) ? 2 : 1;
    const std::uint64_t wait_ns = std::min<std::uint64_t>(wake - now, std::uint64_t(INT_MAX) * kNsPerMs);
    const timespec timeout{time_t(wait_ns / 1'000'000'000u), long(wait_ns % 1'000'000'000u)};
    ppoll(fds, count, &timeout, nullptr);
    if (count == 2 && (fds[1].revents & POLLIN)) {
      DispatchSignals();
      return;
    }
    catch_up_at = CatchUp();
  }
}

}  // namespace vorlendaze::platform::x11
