// The desktop's window functions under the names the saver's handlers use, each going through
// the linked backend: the taskbar, the pointer, host windows, re-parenting, visibility.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/types.h"

namespace vorlendaze::toolkit {

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;

// The desktop's window of class ClassName, or 0. The one class known is the taskbar's,
// "Shell_TrayWnd" (with no window name); whatever the desktop has as its taskbar answers it.
HWND FindWindowW(const wchar_t* ClassName, const wchar_t* WindowName);
// Hides (SW_HIDE) or shows (SW_SHOW) a window FindWindowW found. The toolkit remembers what
// it hid and shows it again when the application ends by any path.
bool ShowWindow(HWND Wnd, int CmdShow);

// The pointer position in screen pixels; false while the desktop does not know it (Point is
// then far off every display).
bool GetCursorPos(TPoint& Point);
// A window's rectangle in screen pixels; false when the handle names no window.
bool GetWindowRect(HWND Wnd, TRect& Rect);
// Makes our window Child a child of the window NewParent; false when that failed.
bool SetParent(HWND Child, HWND NewParent);
// False when our window or any of its ancestors is hidden, or it no longer exists; false
// for a handle that is not one of our windows.
bool IsWindowVisible(HWND Wnd);

// Shows an error message the desktop's way (stderr line, message box) and makes the
// program's exit status 1.
void ReportError(std::string_view Message);
// The same line on the desktop's error channel, for something the program carries on from:
// the exit status stays as it is.
void ReportWarning(std::string_view Message);

}  // namespace vorlendaze::toolkit
