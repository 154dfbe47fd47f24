/*
 * Answers a few Win32-style window calls through the Desktop() backend. SetParent and
 * IsWindowVisible act only on the main form's window, while ShowWindow passes on any nonzero
 * handle and then tells Application what became of it.
 */
#include "platform/core/winapi.h"

#include <cwchar>

#include "platform/core/application.h"
#include "platform/core/runtime.h"

namespace vorlendaze::toolkit {
namespace {

// Our window with this desktop handle, or 0.
platform::WindowId OurWindow(HWND Wnd) {
  TForm* form = Application->MainForm();
  if (form == nullptr || form->WindowId() == 0 || Wnd == 0) return 0;
  // The handles are compared, not the ids; 0 from here makes SetParent and IsWindowVisible return
  // false.
  return Desktop().HandleOf(form->WindowId()) == Wnd ? form->WindowId() : 0;
}

}  // namespace

HWND FindWindowW(const wchar_t* ClassName, const wchar_t* WindowName) {
  // Anything but a search for the taskbar by class alone finds nothing.
  if (ClassName == nullptr || std::wcscmp(ClassName, L"Shell_TrayWnd") != 0 || WindowName != nullptr) return 0;
  return Desktop().FindTaskbar();
}

// True means the command was accepted; unlike Win32, it is not the earlier visibility.
bool ShowWindow(HWND Wnd, int CmdShow) {
  if (Wnd == 0 || (CmdShow != SW_HIDE && CmdShow != SW_SHOW)) return false;
  const bool visible = CmdShow == SW_SHOW;
  Desktop().ShowTaskbar(Wnd, visible);
  if (visible) {
    Application->TaskbarShown(Wnd);
  } else {
    Application->TaskbarHidden(Wnd);
  }
  return true;
}

bool GetCursorPos(TPoint& Point) {
  const platform::Point p = Desktop().CursorPos();
  Point = {p.x, p.y};
  return true;
}

bool GetWindowRect(HWND Wnd, TRect& Rect) {
  const auto r = Desktop().GetWindowRect(Wnd);
  // Rect is left untouched on failure.
  if (!r) return false;
  Rect = {r->left, r->top, r->right, r->bottom};
  return true;
}

bool SetParent(HWND Child, HWND NewParent) {
  const platform::WindowId window = OurWindow(Child);
  return window != 0 && NewParent != 0 && Desktop().SetParent(window, NewParent);
}

bool IsWindowVisible(HWND Wnd) {
  const platform::WindowId window = OurWindow(Wnd);
  return window != 0 && Desktop().IsWindowVisible(window);
}

void ReportError(std::string_view Message) {
  Desktop().ReportError(OneLine(Message));
  Application->ExitCode = 1;
}

}  // namespace vorlendaze::toolkit
