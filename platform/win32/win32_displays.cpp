// The displays: every monitor as Windows lays them out (the manifest makes the process per-
// monitor DPI aware, so these are real pixels), the display a maximized window covers, and
// whether the displays are switched on at all.
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_handles.h"

namespace vorlendaze::platform::win32 {

namespace {

// GUID_CONSOLE_DISPLAY_STATE: the session's displays off (0), on (1) or dimmed (2).
constexpr GUID kConsoleDisplayState{0x6fe69556, 0x704a, 0x47a0, {0x8f, 0x24, 0xc2, 0x8d, 0x93, 0x6f, 0xda, 0x47}};

// Its effective DPI against the 96 of scale 1; shcore has it from Windows 8.1 on, before
// which every monitor has the system's.
double MonitorScale(HMONITOR monitor) {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const GetDpiForMonitorFunction get_dpi = [] {
    const HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore == nullptr ? nullptr
                             : reinterpret_cast<GetDpiForMonitorFunction>(
                                   reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  }();
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  UINT x = 0, y = 0;
  if (get_dpi == nullptr || FAILED(get_dpi(monitor, kEffectiveDpi, &x, &y)) || x == 0) return 1.0;
  return double(x) / USER_DEFAULT_SCREEN_DPI;
}

BOOL CALLBACK AddMonitor(HMONITOR handle, HDC, LPRECT, LPARAM data) {
  auto& monitors = *reinterpret_cast<std::vector<Monitor>*>(data);
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(handle, &info)) return TRUE;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  // 0 and 1 stand for the hardware's default rate.
  const double hz = EnumDisplaySettingsW(info.szDevice, ENUM_CURRENT_SETTINGS, &mode) && mode.dmDisplayFrequency > 1
                        ? double(mode.dmDisplayFrequency)
                        : 0.0;
  const bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
  const Monitor monitor{ToRect(info.rcMonitor), hz, MonitorScale(handle), primary};
  if (primary)
    monitors.insert(monitors.begin(), monitor);
  else
    monitors.push_back(monitor);
  return TRUE;
}

bool IsChild(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) != 0; }

}  // namespace

std::vector<Monitor> Win32Backend::Monitors() {
  // The primary monitor's top-left is (0, 0) of Windows' virtual screen already.
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty() || !monitors.front().primary)
    monitors.insert(monitors.begin(),
                    Monitor{Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, 0, 1.0, true});
  return monitors;
}

std::optional<Rect> Win32Backend::DisplayCovered(const WindowRecord& window) {
  const Point centre{window.bounds.left + window.bounds.Width() / 2, window.bounds.top + window.bounds.Height() / 2};
  for (const Monitor& monitor : Monitors()) {
    if (monitor.bounds.Contains(centre)) return monitor.bounds;
  }
  return std::nullopt;
}

// Exactly the display, frame and all: a borderless window's frame is its client area.
void Win32Backend::CoverDisplay(WindowRecord& window, const Rect& display) {
  RECT now{};
  ::GetWindowRect(window.hwnd, &now);
  if (ToRect(now) == display) return;
  SetWindowPos(window.hwnd, nullptr, display.left, display.top, display.Width(), display.Height(),
               SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {
constexpr std::uint64_t kDisplayLookMs = 500;
}

void Win32Backend::DisplaysChangedNow(WindowRecord& via) {
  known_displays_ = Monitors();
  displays_changed_ = true;
  for (auto& [id, region] : regions_) {
    region.inside = false;
    region.taken_away = false;
  }
  pointer_check_pending_ = true;
  Queue(via.id, EventKind::DisplaysChanged);
}

// Only while a window of ours covers a display: nothing else follows the displays.
bool Win32Backend::LookAtDisplays(bool now) {
  WindowRecord* cover = nullptr;
  for (auto& [id, window] : windows_) {
    if (window->maximized && window->hwnd != nullptr && !IsChild(window->hwnd)) {
      cover = window.get();
      break;
    }
  }
  if (cover == nullptr) {
    known_displays_.reset();
    return false;
  }
  const std::uint64_t time = NowMs();
  if (!now && time < next_display_look_ms_) return false;
  next_display_look_ms_ = time + kDisplayLookMs;
  const std::vector<Monitor> monitors = Monitors();
  if (!known_displays_) known_displays_ = monitors;
  if (monitors == *known_displays_) return false;
  DisplaysChangedNow(*cover);
  return true;
}

std::optional<std::uint64_t> Win32Backend::NextDisplayLookMs() {
  if (!known_displays_) return std::nullopt;
  return next_display_look_ms_;
}

void Win32Backend::FollowDisplays() {
  displays_changed_ = false;
  for (auto& [id, window] : windows_) {
    window->refresh_hz.reset();
    if (!window->maximized || window->hwnd == nullptr || IsChild(window->hwnd)) continue;
    // Windows moves a window whose monitor went onto another one; the toolkit destroys it.
    if (const std::optional<Rect> display = DisplayCovered(*window)) CoverDisplay(*window, *display);
  }
}

void Win32Backend::ListenToDisplayPower(WindowRecord& window) {
  // Windows tells the state at once, then each change.
  window.display_power = RegisterPowerSettingNotification(window.hwnd, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void Win32Backend::StopListeningToDisplayPower(WindowRecord& window) {
  if (window.display_power != nullptr) UnregisterPowerSettingNotification(window.display_power);
  window.display_power = nullptr;
}

void Win32Backend::DisplayPowerChanged(const POWERBROADCAST_SETTING& setting) {
  DWORD state = 1;
  if (!IsEqualGUID(setting.PowerSetting, kConsoleDisplayState) || setting.DataLength < sizeof state) return;
  // Data is declared one byte long; the DWORD runs on past it.
  std::memcpy(&state, reinterpret_cast<const unsigned char*>(&setting) + offsetof(POWERBROADCAST_SETTING, Data), sizeof state);
  const bool off = state == 0;  // dimmed still shows
  if (off == displays_off_) return;
  displays_off_ = off;
  if (off) return;
  // Back on: the frames that waited are on screen from now, and passes go on.
  for (auto& [id, window] : windows_) window->frame_pending = false;
  displays_woke_ = true;
}

}  // namespace vorlendaze::platform::win32
