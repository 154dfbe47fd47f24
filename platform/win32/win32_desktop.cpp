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
  // The taskbars Windows shows on the other monitors go and come back with the main one.
  std::vector<HWND> bars{hwnd};
  if (visible) {
    bars.insert(bars.end(), hidden_other_taskbars_.begin(), hidden_other_taskbars_.end());
    hidden_other_taskbars_.clear();
  } else {
    for (HWND other = nullptr; (other = FindWindowExW(nullptr, other, L"Shell_SecondaryTrayWnd", nullptr)) != nullptr;) {
      if (!::IsWindowVisible(other)) continue;
      bars.push_back(other);
      hidden_other_taskbars_.push_back(other);
    }
  }
  // Remembered so that every way out (destructor, crash, session end) shows them again.
  bool more_hidden = false;
  for (const HWND bar : bars) {
    const auto known = std::find(hidden_taskbars_.begin(), hidden_taskbars_.end(), bar);
    if (visible && known != hidden_taskbars_.end()) hidden_taskbars_.erase(known);
    if (!visible && known == hidden_taskbars_.end()) {
      hidden_taskbars_.push_back(bar);
      more_hidden = true;
    }
    ::ShowWindow(bar, visible ? SW_SHOW : SW_HIDE);
  }
  // A kill leaves no code of ours to show them: another process waits for that.
  if (more_hidden) taskbar_watch_.Watch(hidden_taskbars_);
  if (hidden_taskbars_.empty()) taskbar_watch_.Stop();
}

void Win32Backend::RestoreTaskbars() {
  for (const HWND hwnd : hidden_taskbars_) {
    if (IsWindow(hwnd)) ::ShowWindow(hwnd, SW_SHOW);
  }
  hidden_taskbars_.clear();
  hidden_other_taskbars_.clear();
  taskbar_watch_.Stop();
}

std::optional<Rect> Win32Backend::GetWindowRect(NativeHandle window) {
  const HWND hwnd = ToHwnd(window);
  RECT r{};
  if (hwnd == nullptr || !IsWindow(hwnd) || !::GetWindowRect(hwnd, &r)) return std::nullopt;
  return ToRect(r);
}

}  // namespace vorlendaze::platform::win32
