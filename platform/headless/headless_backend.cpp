/*
 * Simulates a desktop in memory, with a clock that moves only inside PumpEvents. Calls from the
 * program and acts of the simulated user change the same window, host and region records, and what
 * a listener should hear is queued in pending_ instead of being called at once. PumpEvents
 * advances time, runs the script, puts due frames on screen and then delivers the queue. Drawing
 * goes from AcquireFrame to Present, which with a frame clock picks a refresh for the frame;
 * ShowDueFrames later counts it as shown. Window records stay in the list after destruction.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

#include "platform/frame_pacing.h"

namespace vorlendaze::platform::headless {

NativeHandle HeadlessBackend::AddHostWindow(const Rect& screen_rect, bool visible) {
  const NativeHandle handle = next_host_++;
  hosts_[handle] = Host{screen_rect, visible, false};
  return handle;
}

void HeadlessBackend::SetHostVisible(NativeHandle host, bool visible) {
  if (Host* h = FindHost(host)) h->visible = visible;
  UpdateRegions();
}

void HeadlessBackend::DestroyHostWindow(NativeHandle host) {
  Host* h = FindHost(host);
  if (h == nullptr) return;
  // The host is only marked, never erased, so ScreenRect can still place its windows. They become
  // destroyed but not released: each listener is asked to close, and its record waits for the
  // program's own DestroyWindow.
  h->destroyed = true;
  for (Window& w : windows_) {
    if (w.parent != host || w.destroyed) continue;
    w.destroyed = true;
    // The listener pointer is captured, not the Window: windows_ may grow and move its elements
    // before the event is delivered.
    platform::WindowEvents* events = w.events;
    Post(w.id, [events] { events->CloseRequested(); });
  }
  UpdateRegions();
}

void HeadlessBackend::MovePointer(Point position) {
  pointer_ = position;
  UpdateRegions();
}

void HeadlessBackend::PressKey(platform::KeyCode key) {
  // With no focus, focus_ is 0, which no window has as its id, so the key is dropped.
  const Window* w = Find(focus_);
  if (w == nullptr || !Visible(*w)) return;
  platform::WindowEvents* events = w->events;
  Post(w->id, [events, key] { events->KeyDown(key); });
}

void HeadlessBackend::RequestClose() {
  for (const Window& w : windows_) {
    if (w.released) continue;
    platform::WindowEvents* events = w.events;
    Post(w.id, [events] { events->CloseRequested(); });
  }
}

void HeadlessBackend::ResizeDisplay(Size size) {
  display = size;
  TellDisplaysChanged();
}

void HeadlessBackend::ChangeOtherMonitors(std::vector<Monitor> monitors) {
  other_monitors = std::move(monitors);
  TellDisplaysChanged();
}

void HeadlessBackend::ChangeOtherMonitors(std::vector<Monitor> monitors, Point pointer) {
  pointer_ = pointer;
  ChangeOtherMonitors(std::move(monitors));
}

void HeadlessBackend::ChangePrimary(Point new_origin, Size size, std::vector<Monitor> others) {
  display = size;
  other_monitors = std::move(others);
  // A pointer at (2000, 100) with a new origin of (1920, 0) becomes (80, 100). UpdateRegions is
  // deliberately not called here, as the pointer has not moved on the desktop.
  pointer_ = Point{pointer_.x - new_origin.x, pointer_.y - new_origin.y};
  TellDisplaysChanged();
}

void HeadlessBackend::TellDisplaysChanged() {
  for (const Window& w : windows_) {
    if (w.released) continue;
    platform::WindowEvents* events = w.events;
    Post(w.id, [events] { events->DisplaysChanged(); });
  }
}

void HeadlessBackend::HideWindow(WindowId window) {
  if (Window* w = Find(window)) w->shown = false;
  UpdateRegions();
}

void HeadlessBackend::AtPump(std::uint64_t pump, Action action) { script_.push_back({pump, std::nullopt, std::move(action)}); }

void HeadlessBackend::AtTime(std::uint64_t ms, Action action) { script_.push_back({std::nullopt, ms, std::move(action)}); }

// Finds released windows too, so callers check the flags themselves. The pointer holds until
// CreateWindow next grows windows_.
const HeadlessBackend::Window* HeadlessBackend::WindowById(WindowId id) const {
  for (const Window& w : windows_) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

HeadlessBackend::Window* HeadlessBackend::Find(WindowId id) { return const_cast<Window*>(WindowById(id)); }

const HeadlessBackend::Region* HeadlessBackend::FindRegion(RegionId id) const {
  const auto it = regions_.find(id);
  return it == regions_.end() ? nullptr : &it->second;
}

HeadlessBackend::Host* HeadlessBackend::FindHost(NativeHandle handle) {
  const auto it = hosts_.find(handle);
  return it == hosts_.end() || it->second.destroyed ? nullptr : &it->second;
}

Rect HeadlessBackend::ScreenRect(const Window& window) const {
  if (window.parent == 0) return window.bounds;
  const auto host = hosts_.find(window.parent);
  if (host == hosts_.end()) return window.bounds;
  return window.bounds.Offset(host->second.rect.left, host->second.rect.top);
}

bool HeadlessBackend::Visible(const Window& window) const {
  if (window.destroyed || !window.shown) return false;
  if (window.parent == 0) return true;
  const auto host = hosts_.find(window.parent);
  return host != hosts_.end() && !host->second.destroyed && host->second.visible;
}

std::vector<Monitor> HeadlessBackend::Monitors() {
  std::vector<Monitor> monitors{Monitor{Rect{0, 0, display.width, display.height}, refresh_hz, 1.0, true}};
  monitors.insert(monitors.end(), other_monitors.begin(), other_monitors.end());
  return monitors;
}

std::optional<Point> HeadlessBackend::CursorPos() {
  if (!pointer_known) return std::nullopt;
  return pointer_;
}

void HeadlessBackend::ReportError(std::string_view message) {
  errors_.emplace_back(message);
  if (echo_errors) std::cerr << "vorlendaze: " << message << "\n";
}

platform::TaskbarId HeadlessBackend::FindTaskbar() { return has_taskbar ? kTaskbar : 0; }

void HeadlessBackend::ShowTaskbar(platform::TaskbarId taskbar, bool visible) {
  if (taskbar != kTaskbar || !has_taskbar) return;
  taskbar_visible_ = visible;
  // Counts calls, not changes of state: showing a bar that is already visible still adds one and
  // runs the callback.
  ++(visible ? taskbar_shows_ : taskbar_hides_);
  if (visible && on_taskbar_shown) on_taskbar_shown();
}

HeadlessBackend::~HeadlessBackend() {
  // Named with its class because virtual dispatch no longer reaches a derived class here. The
  // members are still alive in the destructor's body, on_taskbar_shown among them.
  if (has_taskbar && !taskbar_visible_) HeadlessBackend::ShowTaskbar(kTaskbar, true);
}

std::optional<Rect> HeadlessBackend::GetWindowRect(NativeHandle window) {
  if (const Host* h = FindHost(window)) return h->rect;
  for (const Window& w : windows_) {
    if (w.handle == window && !w.destroyed) return ScreenRect(w);
  }
  return std::nullopt;
}

WindowId HeadlessBackend::CreateWindow(const platform::WindowParams& params) {
  Window w;
  // Windows are never erased from the list, so an id is its position plus one and is not reused.
  // The first window gets id 1 and handle 0x10001.
  w.id = WindowId(windows_.size() + 1);
  w.handle = kWindowHandleBase + w.id;
  w.bounds = params.bounds;
  w.caption = params.caption;
  w.colour = params.colour;
  w.borderless = params.borderless;
  w.events = params.events;
  windows_.push_back(std::move(w));
  ResizeBackBuffer(windows_.back());
  return windows_.back().id;
}

void HeadlessBackend::DestroyWindow(WindowId window) {
  Window* w = Find(window);
  if (w == nullptr) return;
  // The record is kept for later inspection. `released` also stops RequestClose and
  // TellDisplaysChanged from posting to a listener that may be gone.
  w->destroyed = true;
  w->released = true;
  w->shown = false;
  std::erase_if(regions_, [window](const auto& entry) { return entry.second.window == window; });
  // Events still queued for it are dropped: its listener goes away with it.
  std::erase_if(pending_, [window](const Pending& p) { return p.window == window; });
  if (focus_ == window) focus_ = 0;
}

void HeadlessBackend::ShowWindow(WindowId window, bool maximized) {
  Window* w = Find(window);
  if (w == nullptr || w->destroyed) return;
  w->shown = true;
  w->maximized = maximized;
  if (maximized) {
    const Host* host = w->parent != 0 ? FindHost(w->parent) : nullptr;
    // An embedded window's bounds are relative to its host, so in a host of 300 by 200 it becomes
    // {0, 0, 300, 200} wherever the host stands on screen.
    w->bounds = host != nullptr ? Rect{0, 0, host->rect.Width(), host->rect.Height()} : DisplayHolding(w->bounds);
    ResizeBackBuffer(*w);
  }
  if (activate_on_show) {
    focus_ = window;
    platform::WindowEvents* events = w->events;
    Post(window, [events] { events->Activated(); });
  }
  UpdateRegions();
}

void HeadlessBackend::SetBounds(WindowId window, const Rect& bounds) {
  Window* w = Find(window);
  if (w == nullptr) return;
  w->bounds = bounds;
  ResizeBackBuffer(*w);
  UpdateRegions();
}

void HeadlessBackend::SetCursor(WindowId window, platform::Cursor cursor) {
  if (Window* w = Find(window)) w->cursor = cursor;
}

NativeHandle HeadlessBackend::HandleOf(WindowId window) {
  const Window* w = Find(window);
  return w == nullptr ? 0 : w->handle;
}

bool HeadlessBackend::SetParent(WindowId window, NativeHandle host) {
  Window* w = Find(window);
  if (w == nullptr || w->destroyed || FindHost(host) == nullptr) return false;
  w->parent = host;
  UpdateRegions();
  return true;
}

bool HeadlessBackend::IsWindowVisible(WindowId window) {
  const Window* w = Find(window);
  return w != nullptr && Visible(*w);
}

RegionId HeadlessBackend::CreateTrackingRegion(WindowId window, const Rect& bounds) {
  const RegionId id = next_region_++;
  // Starts as outside, so if the pointer is already over the region UpdateRegions queues a
  // PointerEntered. It is delivered in a pump, after the caller has received the id.
  regions_[id] = Region{window, bounds, false};
  UpdateRegions();
  return id;
}

void HeadlessBackend::MoveTrackingRegion(RegionId region, const Rect& bounds) {
  const auto it = regions_.find(region);
  if (it == regions_.end()) return;
  it->second.bounds = bounds;
  UpdateRegions();
}

void HeadlessBackend::DestroyTrackingRegion(RegionId region) { regions_.erase(region); }

platform::FrameBuffer HeadlessBackend::AcquireFrame(WindowId window) {
  Window* w = Find(window);
  if (w == nullptr || w->buffers.empty() || w->buffers.front().pixels.Empty() || buffers_held) return {};
  // A buffer stays acquired until Present or a change of size, so asking again before then returns
  // the same one. With three buffers and index 2 on screen, the next is (2 + 1) % 3 = 0.
  if (!w->acquired) {
    // In turn, past the one on screen: a handed back buffer has missed the frames since its own.
    w->acquired = w->buffers.size() == 1 ? 0 : (w->shown_buffer + 1) % w->buffers.size();
    // First, so that a frame whose refresh has already come is not counted as still pending.
    ShowDueFrames();
    if (w->pending_refresh) ++w->drawn_while_pending;
  }
  Window::Buffer& buffer = w->buffers[*w->acquired];
  return {{buffer.pixels.Pixels(), buffer.pixels.Width(), buffer.pixels.Height(), buffer.pixels.Width()},
          buffer.lacking};
}

void HeadlessBackend::Present(WindowId window, const Rect& changed) {
  Window* w = Find(window);
  if (w == nullptr || !w->acquired) return;
  const std::size_t presented = *w->acquired;
  // Cleared so that a second Present without a new AcquireFrame does nothing.
  w->acquired.reset();
  const Bitmap32& pixels = w->buffers[presented].pixels;
  const Rect area = changed.Intersect({0, 0, pixels.Width(), pixels.Height()});
  // The presented buffer now counts as complete, so the program must have redrawn what
  // AcquireFrame listed as lacking, besides its own changes.
  w->buffers[presented].lacking = Rect{};
  ++w->presents;
  w->last_present = changed;
  // A frame presented while another still waits takes its place (and its refresh).
  if (refresh_hz > 0 && !w->pending_refresh) {
    // The earliest choice is the next refresh, never the current one. At 120 Hz a pass lasts 2
    // refreshes: with the last frame shown at refresh 4 and a present at 34 ms, max(4 + 1, 4 + 2)
    // gives refresh 6, at 50 ms.
    std::uint64_t refresh = RefreshAt(now_ms_) + 1;
    if (w->frames_shown > 0)
      refresh = std::max(refresh, w->last_shown_refresh + std::uint64_t(platform::RefreshesPerPass(refresh_hz)));
    w->pending_refresh = refresh;
  }
  if (w->buffers.size() > 1) {
    // The other buffers add this area to what they already lack, and keep it until they are
    // presented themselves.
    for (std::size_t i = 0; i < w->buffers.size(); ++i)
      if (i != presented) w->buffers[i].lacking = w->buffers[i].lacking.Union(area);
    w->shown_buffer = presented;
    w->frame = pixels;
    return;
  }
  // With a single buffer only the reported rectangle reaches the frame; pixels drawn outside it do
  // not show, so an area reported too small is visible in a test.
  for (std::int32_t y = area.top; y < area.bottom; ++y) {
    std::memcpy(w->frame.Pixels() + std::size_t(y) * std::size_t(w->frame.Width()) + area.left,
                pixels.Row(y) + area.left, std::size_t(area.Width()) * sizeof(TRGB32));
  }
}

bool HeadlessBackend::FramePending(WindowId window) {
  ShowDueFrames();
  const Window* w = Find(window);
  return w != nullptr && (w->pending_refresh.has_value() || buffers_held);
}

std::uint64_t HeadlessBackend::RefreshTimeMs(std::uint64_t refresh) const {
  // Needs refresh_hz above 0. At 60 Hz, refreshes 1, 2 and 3 fall at 17, 34 and 50 ms.
  return std::uint64_t(std::ceil(double(refresh) * 1000.0 / refresh_hz));
}

std::uint64_t HeadlessBackend::RefreshAt(std::uint64_t ms) const {
  // A first estimate, which the loops below correct where floating point lands one off, so that it
  // agrees with RefreshTimeMs. At 60 Hz, 33 ms gives 1.98 and so refresh 1, as refresh 2 comes at
  // 34 ms.
  std::uint64_t refresh = std::uint64_t(double(ms) * refresh_hz / 1000.0);
  while (RefreshTimeMs(refresh + 1) <= ms) ++refresh;
  while (refresh > 0 && RefreshTimeMs(refresh) > ms) --refresh;
  return refresh;
}

void HeadlessBackend::ShowDueFrames() {
  for (Window& w : windows_) {
    if (!w.pending_refresh || RefreshTimeMs(*w.pending_refresh) > now_ms_) continue;
    // The planned refresh is recorded, not the current time, so a pump that jumps far ahead does
    // not distort the gaps.
    const std::uint64_t refresh = *w.pending_refresh;
    w.pending_refresh.reset();
    if (w.frames_shown > 0) {
      const std::uint64_t between = refresh - w.last_shown_refresh;
      // The second frame sets the first gap outright; a minimum taken with the initial 0 would
      // stay 0.
      w.fewest_refreshes_between = w.frames_shown == 1 ? between : std::min(w.fewest_refreshes_between, between);
      w.most_refreshes_between = std::max(w.most_refreshes_between, between);
    }
    ++w.frames_shown;
    w.last_shown_refresh = refresh;
  }
}

std::optional<std::uint64_t> HeadlessBackend::NextFrameTimeMs() const {
  std::optional<std::uint64_t> next;
  for (const Window& w : windows_) {
    if (!w.pending_refresh) continue;
    const std::uint64_t at = RefreshTimeMs(*w.pending_refresh);
    if (!next || at < *next) next = at;
  }
  return next;
}

void HeadlessBackend::PumpEvents(std::optional<std::uint64_t> wait_until_ms) {
  ++pumps_;
  now_ms_ += pump_step_ms;
  RunDueScript();
  ShowDueFrames();
  // The clock jumps only when no event is queued and a deadline was given; otherwise a pump costs
  // just pump_step_ms.
  if (pending_.empty() && wait_until_ms && *wait_until_ms > now_ms_) {
    // Nothing to hear: sleep until the deadline, or until the next scripted moment or shown
    // frame before it.
    std::uint64_t wake = *wait_until_ms;
    // Only timed actions shorten the sleep; one set by pump number waits for its pump. With the
    // clock at 5, a deadline of 100, an action at 40 and a frame due at 34, the clock stops at 34.
    for (const Scripted& s : script_) {
      if (s.time_ms && *s.time_ms < wake) wake = std::max(*s.time_ms, now_ms_);
    }
    if (const auto frame = NextFrameTimeMs(); frame && *frame < wake) wake = std::max(*frame, now_ms_);
    now_ms_ = wake;
    // The jump may have made more actions and frames due, and they must take effect before this
    // pump's events go out.
    RunDueScript();
    ShowDueFrames();
  }
  // Done once, and before the queue is drained, so the close requests go out in this same pump.
  if (!gave_up_ && now_ms_ >= give_up_at_ms) {
    gave_up_ = true;
    RequestClose();
  }
  while (!pending_.empty()) {
    // Taken off the queue before it runs, because a listener may post more events or call
    // DestroyWindow, which erases from pending_. Events posted meanwhile are delivered in this
    // loop too.
    Pending event = std::move(pending_.front());
    pending_.pop_front();
    event.deliver();
  }
}

void HeadlessBackend::RunDueScript() {
  // Actions may add to the script; run what is due, in the order it was scripted.
  for (std::size_t i = 0; i < script_.size();) {
    const Scripted& s = script_[i];
    const bool due = (s.pump && *s.pump <= pumps_) || (s.time_ms && *s.time_ms <= now_ms_);
    if (!due) {
      ++i;
      continue;
    }
    // Moved out and erased before the call, since an action may append to script_ and move its
    // elements. The index stays put, as the next entry has slid into its place.
    Action action = std::move(script_[i].action);
    script_.erase(script_.begin() + std::ptrdiff_t(i));
    action(*this);
  }
}

void HeadlessBackend::ResizeBackBuffer(Window& window) {
  const std::int32_t width = std::max(window.bounds.Width(), 0), height = std::max(window.bounds.Height(), 0);
  const std::size_t count = std::max<std::size_t>(handed_back_buffers, 1);
  // An unchanged size keeps the pixels and the acquired buffer. For a new window the list is empty
  // while count is at least 1, so front() is not reached.
  if (window.buffers.size() == count && width == window.buffers.front().pixels.Width() &&
      height == window.buffers.front().pixels.Height())
    return;
  window.buffers.assign(count, Window::Buffer{});
  window.acquired.reset();
  window.shown_buffer = 0;
  for (Window::Buffer& buffer : window.buffers) {
    // If the size cannot be set the buffer is left empty, and AcquireFrame then returns no frame.
    if (!buffer.pixels.SetSize(width, height)) buffer.pixels.SetSize(0, 0);
    // As on a real desktop: a new buffer holds the window's colour, and so does the window on
    // screen until the program presents something; none of the frames drawn yet.
    std::fill_n(buffer.pixels.Pixels(), buffer.pixels.PixelCount(), window.colour);
    buffer.lacking = Rect{0, 0, buffer.pixels.Width(), buffer.pixels.Height()};
  }
  window.frame = window.buffers.front().pixels;
}

void HeadlessBackend::UpdateRegions() {
  for (auto& [id, region] : regions_) {
    const Window* w = WindowById(region.window);
    bool inside = false;
    if (w != nullptr && Visible(*w)) {
      const Rect screen = ScreenRect(*w);
      // Clipped to the window, so a part of the region that sticks out of it does not catch the
      // pointer.
      const Rect area = region.bounds.Offset(screen.left, screen.top).Intersect(screen);
      inside = area.Contains(pointer_);
    }
    // Only a crossing is reported. A hidden window holds no pointer, so hiding one under the
    // pointer queues a PointerLeft.
    if (inside == region.inside || w == nullptr) continue;
    region.inside = inside;
    platform::WindowEvents* events = w->events;
    const RegionId rid = id;
    if (inside) {
      Post(w->id, [events, rid] { events->PointerEntered(rid); });
    } else {
      Post(w->id, [events, rid] { events->PointerLeft(rid); });
    }
  }
}

}  // namespace vorlendaze::platform::headless
