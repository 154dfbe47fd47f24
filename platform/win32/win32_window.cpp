// Our windows: the class, the window procedure, and what the toolkit does with a window.
#include <algorithm>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_handles.h"
#include "platform/win32/win32_show_keyboard.h"
#include "platform/win32/win32_text.h"

namespace vorlendaze::platform::win32 {

namespace {

constexpr wchar_t kWindowClass[] = L"VorlendazeWindow";

HWND ParentOf(HWND hwnd) {
  return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) != 0 ? GetAncestor(hwnd, GA_PARENT)
                                                              : nullptr;
}

}  // namespace

void Win32Backend::RegisterWindowClass() {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClass, &existing)) return;
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);  // the default arrow
  window_class.hbrBackground = nullptr;  // every pixel comes from the back buffer
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);
}

Win32Backend::WindowRecord* Win32Backend::Find(WindowId window) {
  const auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : it->second.get();
}

void Win32Backend::Queue(WindowId window, EventKind kind, std::uint32_t value) {
  pending_.push_back(PendingEvent{window, kind, value});
}

LRESULT CALLBACK Win32Backend::WindowProc(HWND hwnd, UINT message, WPARAM wparam,
                                          LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* record =
        static_cast<WindowRecord*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    record->hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  }
  auto* record = reinterpret_cast<WindowRecord*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (record == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    record->hwnd = nullptr;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  return record->backend->HandleMessage(*record, message, wparam, lparam);
}

// Events for the toolkit are queued and handed over by PumpEvents, never from inside a
// message another thread or process may be waiting on.
LRESULT Win32Backend::HandleMessage(WindowRecord& window, UINT message, WPARAM wparam,
                                    LPARAM lparam) {
  const HWND hwnd = window.hwnd;
  switch (message) {
    case WM_ACTIVATE:
      // Only a change of the program's focused window counts; coming back from another
      // program to the same window is not a new activation.
      if (LOWORD(wparam) != WA_INACTIVE && last_active_ != hwnd) {
        last_active_ = hwnd;
        Queue(window.id, EventKind::Activated);
      }
      break;
    case WM_KEYDOWN:
      Queue(window.id, EventKind::KeyDown, std::uint32_t(wparam));
      return 0;
    case kForeignKeyMessage:  // a key pressed while another program had the focus
      Queue(window.id, EventKind::KeyDown, std::uint32_t(wparam));
      return 0;
    case WM_SYSKEYDOWN:
      // Alt, F10 and Alt+key arrive here. DefWindowProc still sees them, for Alt+F4.
      Queue(window.id, EventKind::KeyDown, std::uint32_t(wparam));
      break;
    case WM_SYSCHAR:
      return 0;  // no menu mnemonic, no beep
    case WM_SYSCOMMAND:
      // Alt or F10 released would enter the (empty) menu loop and swallow the next keys.
      if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_MOUSEMOVE:
      PointerMoved(window, POINT{short(LOWORD(lparam)), short(HIWORD(lparam))});
      return 0;
    case WM_MOUSELEAVE:
      PointerGone(window);
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT && window.cursor == Cursor::Hidden) {
        ::SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_GETMINMAXINFO:
      // Maximized, a borderless top-level window covers the whole primary display, not
      // only its work area.
      if ((window.style & WS_POPUP) != 0 && ParentOf(hwnd) == nullptr) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        const Size display = PrimaryDisplaySize();
        info->ptMaxPosition = POINT{0, 0};
        info->ptMaxSize = POINT{display.width, display.height};
        info->ptMaxTrackSize.x = std::max<LONG>(info->ptMaxTrackSize.x, display.width);
        info->ptMaxTrackSize.y = std::max<LONG>(info->ptMaxTrackSize.y, display.height);
        return 0;
      }
      break;
    case WM_DISPLAYCHANGE:
      // A mode chosen, a monitor plugged or unplugged: another rate, perhaps other displays to
      // cover. Only top-level windows hear it; the toolkit decides whether the window follows.
      DisplaysChangedNow(window);
      break;
    case WM_DPICHANGED:
      // Per-monitor aware, the window keeps its pixels: the display it covers is placed again,
      // not scaled to Windows' suggestion.
      DisplaysChangedNow(window);
      return 0;
    case WM_POWERBROADCAST:
      if (wparam == PBT_POWERSETTINGCHANGE && lparam != 0) {
        DisplayPowerChanged(*reinterpret_cast<const POWERBROADCAST_SETTING*>(lparam));
        return TRUE;
      }
      break;
    case WM_MOVE:
      window.refresh_hz.reset();  // perhaps onto another monitor
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_CLOSE:
      Queue(window.id, EventKind::CloseRequested);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The process ends as soon as this returns: the close runs now, and the taskbar
      // comes back whatever the close did.
      if (wparam) {
        Queue(window.id, EventKind::CloseRequested);
        DeliverPending();
        RestoreTaskbars();
      }
      return 0;
    case WM_DESTROY:
      // Not our own DestroyWindow: the host window this one was embedded in went away.
      if (!window.destroying) Queue(window.id, EventKind::CloseRequested);
      if (last_active_ == hwnd) last_active_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

WindowId Win32Backend::CreateWindow(const WindowParams& params) {
  auto record = std::make_unique<WindowRecord>();
  record->backend = this;
  record->id = next_window_++;
  record->events = params.events;
  record->colour = params.colour;
  record->style = (params.borderless ? WS_POPUP : WS_OVERLAPPEDWINDOW) | WS_CLIPSIBLINGS;
  // Its own taskbar button, as a main window has. A borderless one covers the display, so it
  // stays above the windows shown after it (a popup, another program's window).
  record->ex_style = WS_EX_APPWINDOW | (params.borderless ? WS_EX_TOPMOST : 0);

  RECT frame{params.bounds.left, params.bounds.top, params.bounds.right, params.bounds.bottom};
  AdjustWindowRectEx(&frame, record->style, FALSE, record->ex_style);
  record->bounds = params.bounds;
  WindowRecord* raw = record.get();
  windows_.emplace(raw->id, std::move(record));
  const HWND hwnd = CreateWindowExW(raw->ex_style, kWindowClass, Widen(params.caption).c_str(),
                                    raw->style, frame.left, frame.top, frame.right - frame.left,
                                    frame.bottom - frame.top, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), raw);
  if (hwnd == nullptr) {
    windows_.erase(raw->id);
    return 0;
  }
  ListenToDisplayPower(*raw);
  return raw->id;
}

void Win32Backend::DestroyWindow(WindowId window) {
  WindowRecord* record = Find(window);
  if (record == nullptr) return;
  record->destroying = true;
  if (record->hwnd != nullptr && record->hwnd == foreign_keys_for_) {
    StopForeignKeyWatch();
    foreign_keys_for_ = nullptr;
  }
  StopListeningToDisplayPower(*record);
  if (record->hwnd != nullptr) ::DestroyWindow(record->hwnd);
  ReleaseBuffer(record->buffer);
  for (auto it = regions_.begin(); it != regions_.end();) {
    it = it->second.window == window ? regions_.erase(it) : std::next(it);
  }
  windows_.erase(window);
}

void Win32Backend::ShowWindow(WindowId window, bool maximized) {
  WindowRecord* record = Find(window);
  if (record == nullptr || record->hwnd == nullptr) return;
  const HWND hwnd = record->hwnd;
  const HWND parent = ParentOf(hwnd);
  if (parent != nullptr) {
    // Embedded: "maximized" fills the host's client area.
    if (maximized) {
      RECT client{};
      GetClientRect(parent, &client);
      SetWindowPos(hwnd, nullptr, 0, 0, client.right, client.bottom,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(hwnd, SW_SHOWNA);
  } else {
    record->maximized = maximized;
    // The first window over a display has the keyboard; those shown after it on the other
    // displays only cover theirs, and their keys are the same form's.
    const bool keys_elsewhere = foreign_keys_for_ != nullptr && foreign_keys_for_ != hwnd && IsWindow(foreign_keys_for_);
    ::ShowWindow(hwnd, keys_elsewhere ? SW_SHOWNOACTIVATE : maximized ? SW_SHOWMAXIMIZED : SW_SHOW);
    if (maximized) CoverDisplay(*record, DisplayHolding(record->bounds));
    // Started by a program that is not in the foreground (a scheduled task, a script), the
    // window may be refused the keyboard: the keys pressed meanwhile still reach it.
    if (!keys_elsewhere) TakeForeground(hwnd);
    if ((record->ex_style & WS_EX_TOPMOST) != 0 && foreign_keys_for_ == nullptr) {
      StartForeignKeyWatch(hwnd);
      foreign_keys_for_ = hwnd;
    }
  }
  UpdateWindow(hwnd);
  pointer_check_pending_ = true;
}

void Win32Backend::SetBounds(WindowId window, const Rect& bounds) {
  WindowRecord* record = Find(window);
  if (record == nullptr || record->hwnd == nullptr) return;
  record->bounds = bounds;
  RECT frame{bounds.left, bounds.top, bounds.right, bounds.bottom};
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(record->hwnd, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(record->hwnd, GWL_EXSTYLE)));
  SetWindowPos(record->hwnd, nullptr, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  pointer_check_pending_ = true;
}

void Win32Backend::SetCursor(WindowId window, Cursor cursor) {
  WindowRecord* record = Find(window);
  if (record == nullptr || record->hwnd == nullptr) return;
  record->cursor = cursor;
  // Windows asks for the shape again only when the pointer moves; a pointer already over
  // the window takes the new one now.
  POINT p{};
  if (GetCursorPos(&p) && WindowFromPoint(p) == record->hwnd) {
    SendMessageW(record->hwnd, WM_SETCURSOR, WPARAM(record->hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  }
}

NativeHandle Win32Backend::HandleOf(WindowId window) {
  const WindowRecord* record = Find(window);
  return record == nullptr ? 0 : FromHwnd(record->hwnd);
}

bool Win32Backend::SetParent(WindowId window, NativeHandle host) {
  WindowRecord* record = Find(window);
  const HWND parent = ToHwnd(host);
  // The desktop window is always visible and is no preview host.
  if (record == nullptr || record->hwnd == nullptr || parent == nullptr || !IsWindow(parent) ||
      parent == GetDesktopWindow()) {
    return false;
  }
  const HWND hwnd = record->hwnd;
  // A child must be WS_CHILD, not WS_POPUP, to be clipped by and move with its host; it
  // also loses its own taskbar button.
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  const LONG_PTR ex_style = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~LONG_PTR(WS_POPUP)) | WS_CHILD);
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex_style & ~LONG_PTR(WS_EX_APPWINDOW | WS_EX_TOPMOST));
  ::SetParent(hwnd, parent);
  if (GetAncestor(hwnd, GA_PARENT) != parent) {
    SetWindowLongPtrW(hwnd, GWL_STYLE, style);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, ex_style);
    return false;
  }
  record->style = DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE));
  record->maximized = false;  // "maximized" fills the host from now on
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  pointer_check_pending_ = true;
  return true;
}

bool Win32Backend::IsWindowVisible(WindowId window) {
  const WindowRecord* record = Find(window);
  return record != nullptr && record->hwnd != nullptr && IsWindow(record->hwnd) &&
         ::IsWindowVisible(record->hwnd);
}

}  // namespace vorlendaze::platform::win32
