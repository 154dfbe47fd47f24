// An in-memory desktop: a complete backend whose display, taskbar, pointer, keyboard, host
// windows and clock are set up and driven by a test, and which records what the program did
// to it (windows, paints, the last frame, errors, the pointer shape).
//
// Time is virtual: each PumpEvents advances the clock by pump_step_ms, and a wait with a
// deadline jumps the clock straight to it (or to the next scripted moment, or the next shown
// frame, before it). Scripted actions run at the start of the pump at which they are due,
// before that pump's events go out.
//
// The display has a virtual frame clock when refresh_hz is set: refresh k happens at
// ceil(k * 1000 / refresh_hz) ms, a presented frame goes on screen at the first refresh after
// it that also keeps the frame before up for its whole number of refreshes, and is pending
// until then. Without it a frame is on screen the moment it is presented.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace vorlendaze::platform::headless {

class HeadlessBackend : public Backend {
 public:
  // ---- the desktop, set up before the program runs ----
  std::filesystem::path program_path = "/opt/vorlendaze/vorlendaze";
  Size display{1920, 1080};  // the primary display, at (0, 0)
  // Displays besides the primary one, in screen coordinates.
  std::vector<Monitor> other_monitors;
  Capabilities capabilities;
  // False: CursorPos says nothing, as a desktop that does not know where the pointer is.
  bool pointer_known = true;
  bool has_taskbar = true;
  std::uint64_t pump_step_ms = 1;
  double refresh_hz = 0;  // 0: no frame clock
  // 0: each window has one buffer, always its own (X11, Win32). 2 or more: that many, handed
  // out in turn as a compositor hands back the ones it released (Wayland): the one on screen is
  // the desktop's, and what was presented from another since a buffer's own last frame is what
  // it lacks. The window then shows the whole buffer presented, not just its changed part.
  std::size_t handed_back_buffers = 0;
  // While set, the desktop holds every buffer: AcquireFrame has none and frames are pending.
  bool buffers_held = false;
  // A shown window is given the focus (and told it is activated).
  bool activate_on_show = true;
  // Past this virtual time the desktop asks the program to close, so a test that would hang ends.
  std::uint64_t give_up_at_ms = 3'600'000;
  bool echo_errors = false;
  // Called each time the taskbar is shown again, the backend's end included (what it hid, it
  // shows again then): all that outlives it, for a test.
  std::function<void()> on_taskbar_shown;

  HeadlessBackend() = default;
  ~HeadlessBackend() override;
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  // Host windows (a preview host), in screen pixels.
  NativeHandle AddHostWindow(const Rect& screen_rect, bool visible = true);
  void SetHostVisible(NativeHandle host, bool visible);
  // Destroys the host and every window embedded in it (those are asked to close).
  void DestroyHostWindow(NativeHandle host);

  // ---- the user, acting now (also from scripted actions) ----
  void MovePointer(Point position);
  void PressKey(platform::KeyCode key);
  // A termination signal: every window of ours is asked to close.
  void RequestClose();
  // The desktop hides one of our windows (minimized, moved to another workspace).
  void HideWindow(WindowId window);
  // The primary display takes a new size; every window of ours hears of it.
  void ResizeDisplay(Size size);
  // The displays besides the primary one change (plugged, unplugged, moved); every window of
  // ours hears of it.
  void ChangeOtherMonitors(std::vector<Monitor> monitors);
  // The same, the desktop putting the pointer at `pointer` as part of the change (it was on a
  // display that went): no motion of the user's, so no region hears of it until one moves.
  void ChangeOtherMonitors(std::vector<Monitor> monitors, Point pointer);
  // Another display becomes the primary one: screen coordinates start at its corner, which was
  // at `new_origin` in the old ones. The pointer stays where it is (its coordinates move by
  // -new_origin), and so do our windows' screen coordinates; the primary takes `display` and the
  // others are given in the new coordinates. Every window of ours hears of it; as nothing moved,
  // no region is told of the pointer until it moves or a region does.
  void ChangePrimary(Point new_origin, Size display, std::vector<Monitor> others);

  // ---- the script ----
  using Action = std::function<void(HeadlessBackend&)>;
  // At the start of the pump-th PumpEvents (1 is the first).
  void AtPump(std::uint64_t pump, Action action);
  // At the first pump at or after virtual time ms.
  void AtTime(std::uint64_t ms, Action action);

  // ---- what happened ----
  struct Window {
    WindowId id = 0;
    NativeHandle handle = 0;
    Rect bounds;  // in the parent's client coordinates
    std::string caption;
    TRGB32 colour{};
    bool borderless = false;
    platform::WindowEvents* events = nullptr;
    bool shown = false;
    bool maximized = false;
    bool destroyed = false;  // gone from the desktop (its host was destroyed, or released)
    bool released = false;   // the program destroyed it
    platform::Cursor cursor = platform::Cursor::Default;
    NativeHandle parent = 0;  // 0: a top-level window
    struct Buffer {
      Bitmap32 pixels;
      Rect lacking;  // what of the last frame it does not hold
    };
    std::vector<Buffer> buffers;  // handed_back_buffers of them, or one
    std::size_t shown_buffer = 0;  // handed back buffers: the one on screen, the desktop's
    std::optional<std::size_t> acquired;
    Bitmap32 frame;  // what the window shows: its colour, then what was presented
    int presents = 0;
    // Frames whose buffer was handed out while the last frame was still on its way.
    int drawn_while_pending = 0;
    Rect last_present;
    // With a frame clock: frames that went on screen, the refresh of the last one, and the
    // fewest and most refreshes between two that followed each other.
    int frames_shown = 0;
    std::uint64_t last_shown_refresh = 0;
    std::uint64_t fewest_refreshes_between = 0;
    std::uint64_t most_refreshes_between = 0;
    std::optional<std::uint64_t> pending_refresh;  // the refresh the presented frame waits for
  };
  struct Region {
    WindowId window = 0;
    Rect bounds;
    bool inside = false;
  };

  bool TaskbarVisible() const { return taskbar_visible_; }
  int TaskbarHides() const { return taskbar_hides_; }
  int TaskbarShows() const { return taskbar_shows_; }
  const std::vector<std::string>& Errors() const { return errors_; }
  std::uint64_t Pumps() const { return pumps_; }
  bool GaveUp() const { return gave_up_; }
  Point Pointer() const { return pointer_; }
  // Every window created, in order; the first is the program's main window.
  const std::vector<Window>& Windows() const { return windows_; }
  const Window* WindowById(WindowId id) const;
  const Region* FindRegion(RegionId id) const;
  // A window's client rectangle in screen pixels.
  Rect ScreenRect(const Window& window) const;

  // ---- Backend ----
  std::filesystem::path ProgramPath() override { return program_path; }
  void ReportError(std::string_view message) override;
  Capabilities DesktopCapabilities() override { return capabilities; }
  std::vector<Monitor> Monitors() override;
  std::optional<Point> CursorPos() override;
  platform::TaskbarId FindTaskbar() override;
  void ShowTaskbar(platform::TaskbarId taskbar, bool visible) override;
  std::optional<Rect> GetWindowRect(NativeHandle window) override;
  WindowId CreateWindow(const platform::WindowParams& params) override;
  void DestroyWindow(WindowId window) override;
  void ShowWindow(WindowId window, bool maximized) override;
  void SetBounds(WindowId window, const Rect& bounds) override;
  void SetCursor(WindowId window, platform::Cursor cursor) override;
  NativeHandle HandleOf(WindowId window) override;
  bool SetParent(WindowId window, NativeHandle host) override;
  bool IsWindowVisible(WindowId window) override;
  RegionId CreateTrackingRegion(WindowId window, const Rect& bounds) override;
  void MoveTrackingRegion(RegionId region, const Rect& bounds) override;
  void DestroyTrackingRegion(RegionId region) override;
  platform::FrameBuffer AcquireFrame(WindowId window) override;
  void Present(WindowId window, const Rect& changed) override;
  bool FramePending(WindowId window) override;
  std::uint64_t NowMs() override { return now_ms_; }
  // The virtual time of refresh k, and the last refresh at or before a time.
  std::uint64_t RefreshTimeMs(std::uint64_t refresh) const;
  std::uint64_t RefreshAt(std::uint64_t ms) const;
  void PumpEvents(std::optional<std::uint64_t> wait_until_ms) override;

 private:
  struct Host {
    Rect rect;
    bool visible = true;
    bool destroyed = false;
  };
  struct Scripted {
    std::optional<std::uint64_t> pump;
    std::optional<std::uint64_t> time_ms;
    Action action;
  };

  Window* Find(WindowId id);
  Host* FindHost(NativeHandle handle);
  bool Visible(const Window& window) const;
  void ResizeBackBuffer(Window& window);
  // Recomputes which tracking regions hold the pointer and reports every change.
  void UpdateRegions();
  void RunDueScript();
  void TellDisplaysChanged();
  // Puts on screen the pending frames whose refresh has come.
  void ShowDueFrames();
  std::optional<std::uint64_t> NextFrameTimeMs() const;
  struct Pending {
    WindowId window;
    std::function<void()> deliver;
  };
  void Post(WindowId window, std::function<void()> deliver) { pending_.push_back({window, std::move(deliver)}); }

  static constexpr platform::TaskbarId kTaskbar = 0x7a5c;
  static constexpr NativeHandle kFirstHost = 0x500000;
  static constexpr NativeHandle kWindowHandleBase = 0x10000;

  std::vector<Window> windows_;
  std::map<RegionId, Region> regions_;
  std::map<NativeHandle, Host> hosts_;
  std::vector<Scripted> script_;
  std::deque<Pending> pending_;
  std::vector<std::string> errors_;
  Point pointer_;
  WindowId focus_ = 0;
  bool taskbar_visible_ = true;
  int taskbar_hides_ = 0;
  int taskbar_shows_ = 0;
  std::uint64_t now_ms_ = 0;
  std::uint64_t pumps_ = 0;
  bool gave_up_ = false;
  RegionId next_region_ = 1;
  NativeHandle next_host_ = kFirstHost;
};

}  // namespace vorlendaze::platform::headless
