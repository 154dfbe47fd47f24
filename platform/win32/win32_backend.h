// The Win32 desktop behind the Backend interface. One class; its methods are spread over the
// win32_*.cpp files by job (program, desktop, window, tracking, surface, events).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// The interface's method of that name, not the ANSI/wide switch.
#undef CreateWindow

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <memory>
#include <vector>

#include "platform/backend.h"
#include "platform/pass_clock.h"
#include "platform/win32/win32_taskbar_watch.h"

namespace vorlendaze::platform::win32 {

// The refresh rate of the monitor showing most of `window` (else the primary one), in Hz; 0
// when its mode does not say.
double MonitorRefreshHz(HWND window);

// The path of this process's program file, long ones included; empty when Windows does not say.
std::wstring OwnProgramPath();

class Win32Backend final : public Backend {
 public:
  Win32Backend();
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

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

  // Shows every taskbar this backend hid; safe to call from a crash handler.
  void RestoreTaskbars();

 private:
  // The DIB section a window composes into and paints from.
  struct BackBufferDib {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    TRGB32* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Rect lacking;  // all of it until a frame is presented from it
  };

  struct WindowRecord {
    Win32Backend* backend = nullptr;
    WindowId id = 0;
    HWND hwnd = nullptr;
    WindowEvents* events = nullptr;
    TRGB32 colour{};
    DWORD style = 0;
    DWORD ex_style = 0;
    Cursor cursor = Cursor::Default;
    bool destroying = false;     // our own DestroyWindow is running
    bool leave_tracked = false;  // TrackMouseEvent(TME_LEAVE) is armed
    BackBufferDib buffer;
    // When the last frame is on screen, in performance-counter ticks: GDI puts it there as it
    // is drawn, so one that came late counts as shown at once.
    PassClock frame_clock{PassClock::LateFrame::ShownAtOnce};
    bool frame_pending = false;
    // The refresh rate of the monitor it is on (0: the monitor does not say), asked again once
    // it moved or a display changed.
    std::optional<double> refresh_hz;
    // Where the toolkit put it (client area, screen coordinates): a maximized top-level window
    // covers the display holding its centre, also after the displays changed.
    Rect bounds;
    bool maximized = false;
    HPOWERNOTIFY display_power = nullptr;  // tells it when the displays switch off and on
  };

  struct RegionRecord {
    WindowId window = 0;
    Rect bounds;
    bool inside = false;
    // The window lost the pointer while it stayed over the region (a window appeared over
    // it): not a movement; where the pointer is, is looked at again in each pump.
    bool taken_away = false;
  };

  enum class EventKind { Activated, KeyDown, PointerEntered, PointerLeft, CloseRequested, DisplaysChanged };
  struct PendingEvent {
    WindowId window = 0;
    EventKind kind = EventKind::Activated;
    std::uint32_t value = 0;  // key code or region id
  };

  // win32_window.cpp
  static void RegisterWindowClass();
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT HandleMessage(WindowRecord& window, UINT message, WPARAM wparam, LPARAM lparam);

  WindowRecord* Find(WindowId window);
  void Queue(WindowId window, EventKind kind, std::uint32_t value = 0);
  bool DeliverPending();

  // win32_displays.cpp
  // The display a maximized top-level window covers, or nothing when none holds its centre
  // (its display went: the toolkit drops it).
  std::optional<Rect> DisplayCovered(const WindowRecord& window);
  void CoverDisplay(WindowRecord& window, const Rect& display);
  void ListenToDisplayPower(WindowRecord& window);
  void StopListeningToDisplayPower(WindowRecord& window);
  void DisplayPowerChanged(const POWERBROADCAST_SETTING& setting);
  // A display came, went or changed (`via` hears it for the toolkit): the pointer's place
  // changes with the layout, which is no movement, so the regions forget that they held it
  // (the next look at the pointer tells again); the windows follow in this pump.
  void DisplaysChangedNow(WindowRecord& via);
  // Looks at the displays now (at most twice a second unless `now`): Wine changes them as its
  // X server's change without sending WM_DISPLAYCHANGE. True when they had changed.
  bool LookAtDisplays(bool now);
  std::optional<std::uint64_t> NextDisplayLookMs();
  // After a display came, went or changed: every maximized window onto its display again.
  void FollowDisplays();

  // win32_program.cpp: the window an error box belongs to, if one shows.
  HWND VisibleTopLevelWindow();

  // win32_tracking.cpp
  void PointerMoved(WindowRecord& window, POINT reported);
  void PointerAt(WindowRecord& window, POINT client);
  void PointerGone(WindowRecord& window);
  void CheckPointerNow();
  // Regions whose pointer was taken away: left once the pointer is off them; true while
  // some still wait.
  bool CheckPointerTakenAway();

  // win32_surface.cpp
  static void ReleaseBuffer(BackBufferDib& buffer);
  void Paint(WindowRecord& window);

  // win32_frames.cpp
  void StartFrameClock();
  void StopFrameClock();
  void FramePresented(WindowRecord& window);
  // Marks the frames that are on screen by now as shown; where the desktop composes, waits the
  // last half refresh of those about due with DwmFlush first. Called by the event pump only,
  // so that FramePending is a question that never waits; true when a frame was shown, which
  // ends the pump's wait as an event does.
  bool ShowDueFrames();
  std::optional<std::int64_t> NextFrameWakeQpc();
  // MsgWaitForMultipleObjectsEx that also ends when a pending frame is due.
  DWORD WaitForMessagesOrFrame(DWORD timeout_ms);

  std::map<WindowId, std::unique_ptr<WindowRecord>> windows_;
  std::map<RegionId, RegionRecord> regions_;
  std::deque<PendingEvent> pending_;
  std::vector<HWND> hidden_taskbars_;
  std::vector<HWND> hidden_other_taskbars_;  // those of the other monitors, among them
  TaskbarWatch taskbar_watch_;  // shows hidden_taskbars_ should this process be killed
  HWND last_active_ = nullptr;        // the program's focused window, for Activated
  HWND foreign_keys_for_ = nullptr;   // the window covering the display, given others' keys
  bool pointer_check_pending_ = false;  // windows or regions moved under a still pointer
  bool displays_changed_ = false;       // maximized windows to be put on their displays again
  std::optional<std::vector<Monitor>> known_displays_;  // as last looked at
  std::uint64_t next_display_look_ms_ = 0;
  // Every display is switched off: no frame is shown, so none is drawn. Once one is back,
  // the frames waiting count as shown.
  bool displays_off_ = false;
  bool displays_woke_ = false;
  WindowId next_window_ = 1;
  RegionId next_region_ = 1;
  HANDLE frame_timer_ = nullptr;
  std::int64_t qpc_per_second_ = 1;
  std::int64_t refresh_ticks_ = 0;
};

}  // namespace vorlendaze::platform::win32
