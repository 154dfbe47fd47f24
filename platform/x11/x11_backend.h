// The Linux desktop backend: Xlib, MIT-SHM for painting, RandR (Xinerama without RandR 1.5)
// for the displays.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/backend.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_frame_images.h"
#include "platform/x11/x11_frames.h"
#include "platform/x11/x11_outputs.h"
#include "platform/posix/posix_process.h"
#include "platform/x11/x11_shm.h"
#include "platform/posix/posix_signals.h"
#include "platform/x11/x11_taskbar.h"

namespace vorlendaze::platform::x11 {

class X11Backend final : public Backend {
 public:
  // Takes over a connection opened by OpenDisplay (closed with the backend). The process
  // should have been prepared first (posix::PrepareProcess).
  explicit X11Backend(Display* display);
  ~X11Backend() override;

  std::filesystem::path ProgramPath() override;
  void ReportError(std::string_view message) override;

  Capabilities DesktopCapabilities() override;
  std::vector<Monitor> Monitors() override;
  std::optional<Point> CursorPos() override;
  TaskbarId FindTaskbar() override;
  void ShowTaskbar(TaskbarId taskbar, bool visible) override;

  std::optional<Rect> GetWindowRect(NativeHandle window) override;

  WindowId CreateWindow(const WindowParams& params) override;
  void DestroyWindow(WindowId window) override;
  void ShowWindow(WindowId window, bool maximized) override;
  void SetBounds(WindowId window, const Rect& bounds) override;
  void SetCursor(WindowId window, Cursor cursor) override;
  NativeHandle HandleOf(WindowId window) override;
  bool SetParent(WindowId window, NativeHandle host) override;
  bool IsWindowVisible(WindowId window) override;

  RegionId CreateTrackingRegion(WindowId window, const Rect& bounds) override;
  void MoveTrackingRegion(RegionId region, const Rect& bounds) override;
  void DestroyTrackingRegion(RegionId region) override;

  FrameBuffer AcquireFrame(WindowId window) override;
  void Present(WindowId window, const Rect& changed) override;
  bool FramePending(WindowId window) override;

  std::uint64_t NowMs() override;
  void PumpEvents(std::optional<std::uint64_t> wait_until_ms) override;

  // Draws into another client's window from now on (the display modes): that window is the
  // primary display; our window is made inside it and follows its size; there is no
  // taskbar; keys, the pointer and the sentinel report nothing; the pointer is left as the
  // host set it; a window counts as visible while it exists (the host decides when it is
  // seen, and ends us by a signal or by destroying its window). False when `host` is not a
  // window one can draw in.
  bool HostIn(Window host);

  // For tests and the benchmark: how the back buffer reaches the screen.
  bool PresentsThroughSharedMemory(WindowId window);
  bool PresentsThroughPresentExtension(WindowId window);
  // The last frame went to the server's Present straight from the shared back buffer.
  bool PresentsFromSharedImage(WindowId window);
  Display* XDisplay() const { return display_; }

 private:
  struct OurWindow {
    Window xid = None;
    WindowEvents* events = nullptr;
    TRGB32 colour{};
    Rect bounds;                 // as last set, in the parent's client coordinates
    Window host = None;          // None: top-level
    bool unmanaged = false;      // override-redirect: stacked by us, kept above others
    bool destroyed = false;      // by the server (its host went away)
    bool mapped_once = false;    // Activated() has been sent
    bool wants_keyboard = false; // top-level shown: grab the keyboard once viewable
    bool keyboard_grabbed = false;  // holds the program's one keyboard grab
    std::unique_ptr<FrameImages> images;  // made at the first acquire
    std::unique_ptr<FramePacer> frames;  // made at the first present
    DisplayRate display_rate;            // RandR's display for it, as the pacer last heard
  };
  struct HostWindow {
    Window xid = None;
    Visual* visual = nullptr;   // ours are made like it, so they can be its children
    int depth = 0;
    Colormap colormap = None;
    Screen* screen = nullptr;   // its screen, whose size bounds what of it can be seen
    Rect rect;                  // in root coordinates, as last seen
    Size announced;             // its size as the toolkit last heard of it
    bool unmapped = false;      // put away by its owner: nothing drawn into it is seen
  };
  struct TrackingRegion {
    Window xid = None;
    WindowId window = 0;
    Rect bounds;                     // in the window's client coordinates
    bool inside = false;             // the pointer is in it, as far as we know
    // The pointer was taken away from it without moving off it (someone's pointer grab, a
    // window mapped over it): where it really is, is looked at again in CatchUp.
    bool taken_away = false;
  };

  OurWindow* Find(WindowId window);
  // The graphics context for drawing into the window: one of its screen and depth.
  GC GcFor(const OurWindow& window) const { return window.host != None && host_gc_ ? host_gc_ : gc_; }
  void MoveResize(OurWindow& window, const Rect& bounds);
  Rect PrimaryRoot();
  void GrabKeyboard(OurWindow& window);
  // The window holding the keyboard grab, if any: one at a time (each grab of ours would take
  // it from the last), handed to another shown window when its holder goes.
  bool KeyboardHeld() const;
  // Keyboard grabs still to take, pointers taken away without moving, the displays' layout:
  // things to look at again soon, whether or not an event comes. Returns when to look next
  // (0: nothing waits).
  std::uint64_t CatchUp();
  // The displays as they are now against the ones last told of: when they differ, top-level
  // windows keep their screen coordinates on the new layout (the primary's corner may have
  // moved) and the main window hears DisplaysChanged. Monitors set by `xrandr --setmonitor`
  // come with no event at all: this is also looked at every 400 ms.
  void FollowDisplays();
  void CheckPointerTakenAway(RegionId region);
  // The window is viewable for the first time: the pointer over one of its regions then is
  // inside it, even when someone's pointer grab keeps the crossing from us.
  void FindPointerInRegions(WindowId window);
  void DispatchSignals();
  void Dispatch(XEvent& event);
  void DispatchPresent(XEvent& event);
  // RandR's display and rate for the window, told to its pacer when they changed (the window
  // moved to another display, RandR reported another mode).
  void FollowDisplayRate(OurWindow& window);
  // The earliest moment a window's pending frame counts as shown, if one is pending.
  std::optional<std::uint64_t> NextFrameDueNs();
  // A window in a host's window that its owner has unmapped: its frames wait until it is back.
  bool PutAway(const OurWindow& window) const { return host_ && host_->unmapped && window.host != None; }
  void DispatchCrossing(const XCrossingEvent& crossing);
  void DispatchHostEvent(const XEvent& event);
  void DispatchRootEvent(XEvent& event);
  // The first window created that still exists: the program's main window.
  OurWindow* MainWindow();

  Display* display_;
  Atoms atoms_;
  PresentExtension present_;
  int randr_event_base_ = -1;  // -1: no RandR to hear mode changes from
  GC gc_ = nullptr;       // for the default screen's depth
  GC host_gc_ = nullptr;  // for the host's screen and depth, which our windows in it share
  ::Cursor blank_cursor_ = None;
  DockWindows docks_;
  posix::TerminationSignals& signals_ = posix::TerminationSignals::OfProcess();
  std::optional<HostWindow> host_;  // the display modes' window to draw in
  std::vector<Rect> displays_;      // in root coordinates, the primary first, as last told of
  std::uint64_t next_display_look_ms_ = 0;
  // Requests from this serial on moved our windows to the displays' new layout: the crossings
  // they cause are not pointer motion (looked at again in CatchUp, once the toolkit has had
  // the change).
  unsigned long moved_from_serial_ = 0;
  unsigned long moved_until_serial_ = 0;
  std::map<WindowId, OurWindow> windows_;
  std::map<RegionId, TrackingRegion> regions_;
  WindowId next_window_ = 1;
  RegionId next_region_ = 1;
  std::uint64_t next_catch_up_ms_ = 0;
};

}  // namespace vorlendaze::platform::x11
