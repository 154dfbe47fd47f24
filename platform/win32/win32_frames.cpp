// Frames paced to the display: after a present the window's frame is pending until it is on
// screen, a whole number of refreshes after the one before (frame_pacing.h).
//
// The refreshes are counted on a clock of the rate of the monitor the window is on (most of
// it: MonitorFromWindow; its mode: EnumDisplaySettingsW) and
// waited for with a high-resolution waitable timer inside MsgWaitForMultipleObjectsEx, so
// messages are handled meanwhile. Where the desktop composes (DWM), the last half refresh
// is waited for with DwmFlush, which returns once the composed frame is out, and the clock
// follows the refreshes it reports: their phase, never their rate, which stays the mode's
// (pacing_rate.h: frames we are shown never slow the pacing). Under Wine DwmFlush may return at once: the clock alone
// then keeps the rate.
#include <dwmapi.h>

#include <algorithm>

#include "platform/frame_pacing.h"
#include "platform/win32/win32_backend.h"

namespace vorlendaze::platform::win32 {

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

std::int64_t QpcNow() {
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

double MonitorRefreshHz(HWND window) {
  MONITORINFOEXW monitor{};
  monitor.cbSize = sizeof monitor;
  const HMONITOR handle = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
  // No monitor to name: the primary display's settings.
  const wchar_t* device = GetMonitorInfoW(handle, &monitor) ? monitor.szDevice : nullptr;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  // 0 and 1 stand for the hardware's default rate.
  if (!EnumDisplaySettingsW(device, ENUM_CURRENT_SETTINGS, &mode) || mode.dmDisplayFrequency <= 1) return 0;
  return double(mode.dmDisplayFrequency);
}

namespace {

bool DesktopComposes() {
  BOOL enabled = FALSE;
  return SUCCEEDED(DwmIsCompositionEnabled(&enabled)) && enabled;
}

}  // namespace

void Win32Backend::StartFrameClock() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  qpc_per_second_ = frequency.QuadPart;
  // A plain waitable timer where the high-resolution kind is unknown (before Windows 10 1803).
  frame_timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (frame_timer_ == nullptr) frame_timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
}

void Win32Backend::StopFrameClock() {
  if (frame_timer_ != nullptr) CloseHandle(frame_timer_);
  frame_timer_ = nullptr;
}

void Win32Backend::FramePresented(WindowRecord& window) {
  if (!window.refresh_hz) window.refresh_hz = MonitorRefreshHz(window.hwnd);
  const double hz = *window.refresh_hz > 0 ? *window.refresh_hz : kAssumedRefreshHz;
  refresh_ticks_ = std::int64_t(double(qpc_per_second_) / hz);
  const std::int64_t step = refresh_ticks_ * RefreshesPerPass(hz);
  const std::int64_t now = QpcNow();
  const auto due = std::int64_t(window.frame_clock.FrameHandedOver(std::uint64_t(now), std::uint64_t(step)));
  window.frame_pending = due > now;
}

bool Win32Backend::FramePending(WindowId id) {
  const WindowRecord* window = Find(id);
  // With every display off nothing is shown, so nothing new is drawn.
  return window != nullptr && (window->frame_pending || displays_off_);
}

bool Win32Backend::ShowDueFrames() {
  if (displays_off_) return false;
  if (displays_woke_) {
    displays_woke_ = false;
    return true;
  }
  // Every pump comes here: the desktop is asked about composition only when a frame waits.
  if (std::none_of(windows_.begin(), windows_.end(), [](const auto& entry) { return entry.second->frame_pending; }))
    return false;
  const bool composes = DesktopComposes();
  const std::int64_t early = composes ? refresh_ticks_ / 2 : 0;
  // One wait for the composed frame serves every window about due.
  std::optional<std::int64_t> refresh_seen;
  bool flushed = false, shown = false;
  for (auto& [id, window] : windows_) {
    if (!window->frame_pending) continue;
    const std::int64_t now = QpcNow();
    const auto due = std::int64_t(window->frame_clock.Due());
    if (now < due - early || (!composes && now < due)) continue;
    if (composes && !flushed) {
      DwmFlush();
      flushed = true;
      // It waited for a refresh: count the next ones from it.
      if (const std::int64_t after = QpcNow(); after - now > refresh_ticks_ / 8) refresh_seen = after;
    }
    if (refresh_seen) window->frame_clock.ShownAt(std::uint64_t(*refresh_seen));
    window->frame_pending = false;
    shown = true;
  }
  return shown;
}

std::optional<std::int64_t> Win32Backend::NextFrameWakeQpc() {
  std::optional<std::int64_t> next;
  if (displays_off_) return next;  // only a message wakes it
  const std::int64_t early = DesktopComposes() ? refresh_ticks_ / 2 : 0;
  for (const auto& [id, window] : windows_) {
    if (!window->frame_pending) continue;
    const std::int64_t wake = std::int64_t(window->frame_clock.Due()) - early;
    if (!next || wake < *next) next = wake;
  }
  return next;
}

DWORD Win32Backend::WaitForMessagesOrFrame(DWORD timeout_ms) {
  const std::optional<std::int64_t> wake = NextFrameWakeQpc();
  if (!wake) return MsgWaitForMultipleObjectsEx(0, nullptr, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  const std::int64_t now = QpcNow();
  if (*wake <= now) return WAIT_OBJECT_0;
  if (frame_timer_ == nullptr) {
    // No timer: the message wait's own timeout, to the millisecond.
    const DWORD until_frame = DWORD((*wake - now) * 1000 / qpc_per_second_ + 1);
    const DWORD result =
        MsgWaitForMultipleObjectsEx(0, nullptr, std::min(timeout_ms, until_frame), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    return result == WAIT_TIMEOUT ? WAIT_OBJECT_0 : WAIT_OBJECT_0 + 1;
  }
  // Relative due time, in 100 ns units.
  LARGE_INTEGER due{};
  due.QuadPart = -std::max<std::int64_t>(1, (*wake - now) * 10'000'000 / qpc_per_second_);
  SetWaitableTimer(frame_timer_, &due, 0, nullptr, nullptr, FALSE);
  return MsgWaitForMultipleObjectsEx(1, &frame_timer_, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace vorlendaze::platform::win32
