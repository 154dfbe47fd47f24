// The desktop around the program: the pointer, the taskbar, and host windows named by handle
// (its displays: win32_displays.cpp).
#include <algorithm>
#include <vector>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_handles.h"

namespace vorlendaze::platform::win32 {

Capabilities Win32Backend::DesktopCapabilities() { return Capabilities{}; }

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
