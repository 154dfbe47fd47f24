/*
 * Maps a few window calls onto the backend and the application. Handles are passed on as they are,
 * except where a call is meant for our own window: there OurWindow first matches the handle
 * against the main form's.
 */
#include "toolkit/winapi.h"

#include <cwchar>

#include "toolkit/application.h"
#include "toolkit/runtime.h"

namespace vorlendaze::toolkit {
namespace {

// Our window with this desktop handle, or 0.
platform::WindowId OurWindow(HWND Wnd) {
  TForm* form = Application->MainForm();
  if (form == nullptr || form->WindowId() == 0 || Wnd == 0) return 0;
  return Backend().HandleOf(form->WindowId()) == Wnd ? form->WindowId() : 0;
}

}  // namespace

HWND FindWindowW(const wchar_t* ClassName, const wchar_t* WindowName) {
  // The null test comes first because wcscmp needs a real string.
  if (ClassName == nullptr || std::wcscmp(ClassName, L"Shell_TrayWnd") != 0 || WindowName != nullptr) return 0;
  return Backend().FindTaskbar();
}

bool ShowWindow(HWND Wnd, int CmdShow) {
  if (Wnd == 0 || (CmdShow != SW_HIDE && CmdShow != SW_SHOW)) return false;
  const bool visible = CmdShow == SW_SHOW;
  Backend().ShowTaskbar(Wnd, visible);
  // True means the request was passed on, not that the desktop acted on it.
  return true;
}

bool GetCursorPos(TPoint& Point) {
  const std::optional<platform::Point> known = Backend().CursorPos();
  // Not known yet: a place far off every display, which the backend knows to stand for the
  // pointer's first sighting.
  const platform::Point p = known.value_or(platform::kPointerNotSeen);
  // Written even when the result is false, unlike GetWindowRect, which leaves its output alone on
  // failure.
  Point = {p.x, p.y};
  return known.has_value();
}

bool GetWindowRect(HWND Wnd, TRect& Rect) {
  const auto r = Backend().GetWindowRect(Wnd);
  if (!r) return false;
  Rect = *r;
  return true;
}

bool SetParent(HWND Child, HWND NewParent) {
  // A handle that is not ours stops here; a match also proves that the main form exists, so it can
  // be dereferenced.
  return OurWindow(Child) != 0 && Application->MainForm()->EmbedInto(NewParent);
}

bool IsWindowVisible(HWND Wnd) {
  const platform::WindowId window = OurWindow(Wnd);
  return window != 0 && Backend().IsWindowVisible(window);
}

void ReportError(std::string_view Message) { Application->ReportError(Message); }

void ReportWarning(std::string_view Message) { Application->ReportWarning(Message); }

}  // namespace vorlendaze::toolkit
