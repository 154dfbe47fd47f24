// The desktop around the program: the primary display, the pointer, the taskbar, and host
// windows named by handle.
#include <algorithm>
#include <vector>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_handles.h"

namespace vorlendaze::platform::win32 {

namespace {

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
  const Monitor monitor{ToRect(info.rcMonitor), hz, 1.0, primary};
  if (primary)
    monitors.insert(monitors.begin(), monitor);
  else
    monitors.push_back(monitor);
  return TRUE;
}

}  // namespace

Capabilities Win32Backend::DesktopCapabilities() { return Capabilities{}; }

std::vector<Monitor> Win32Backend::Monitors() {
  // Real pixels: the manifest makes the process DPI-aware, so nothing is scaled; the primary
  // monitor's top-left is (0, 0) of the virtual screen.
  std::vector<Monitor> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty() || !monitors.front().primary)
    monitors.insert(monitors.begin(),
                    Monitor{Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, 0, 1.0, true});
  return monitors;
}

std::optional<Point> Win32Backend::CursorPos() {
  POINT p{};
  if (!GetCursorPos(&p)) return std::nullopt;
  return Point{p.x, p.y};
}

TaskbarId Win32Backend::FindTaskbar() {
  return FromHwnd(FindWindowW(L"Shell_TrayWnd", nullptr));
}

void Win32Backend::ShowTaskbar(TaskbarId taskbar, bool visible) {
  const HWND hwnd = ToHwnd(taskbar);
  if (hwnd == nullptr) return;
  // Remembered so that every way out (destructor, crash, session end) shows it again.
  const auto known = std::find(hidden_taskbars_.begin(), hidden_taskbars_.end(), hwnd);
  if (visible) {
    if (known != hidden_taskbars_.end()) hidden_taskbars_.erase(known);
    if (hidden_taskbars_.empty()) taskbar_watch_.Stop();
  } else if (known == hidden_taskbars_.end()) {
    hidden_taskbars_.push_back(hwnd);
    // A kill leaves no code of ours to show it: another process waits for that.
    taskbar_watch_.Watch(hidden_taskbars_);
  }
  ::ShowWindow(hwnd, visible ? SW_SHOW : SW_HIDE);
}

void Win32Backend::RestoreTaskbars() {
  for (const HWND hwnd : hidden_taskbars_) {
    if (IsWindow(hwnd)) ::ShowWindow(hwnd, SW_SHOW);
  }
  hidden_taskbars_.clear();
  taskbar_watch_.Stop();
}

std::optional<Rect> Win32Backend::GetWindowRect(NativeHandle window) {
  const HWND hwnd = ToHwnd(window);
  RECT r{};
  if (hwnd == nullptr || !IsWindow(hwnd) || !::GetWindowRect(hwnd, &r)) return std::nullopt;
  return ToRect(r);
}

}  // namespace vorlendaze::platform::win32
