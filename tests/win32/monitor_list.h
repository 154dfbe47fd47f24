// The monitors as Windows lists them, the primary one first: what the backend's Monitors() and
// the screen-saver host are held to.
#pragma once

#include <windows.h>

#include <vector>

namespace vorlendaze::platform::win32 {

inline std::vector<RECT> MonitorsPrimaryFirst() {
  std::vector<RECT> found;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(monitor, &info);
        auto& list = *reinterpret_cast<std::vector<RECT>*>(data);
        list.insert((info.dwFlags & MONITORINFOF_PRIMARY) != 0 ? list.begin() : list.end(), info.rcMonitor);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace vorlendaze::platform::win32
