// The program itself: its own path, its command line, and errors the user can see.
#include <cstdio>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_factory.h"
#include "platform/win32/win32_show_keyboard.h"
#include "platform/win32/win32_text.h"

namespace vorlendaze::platform::win32 {

std::wstring OwnProgramPath() {
  // Grows the buffer until the path fits: long-path folders exceed MAX_PATH.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::filesystem::path Win32Backend::ProgramPath() {
  const std::wstring path = OwnProgramPath();
  return path.empty() ? std::filesystem::path() : std::filesystem::path(path);
}

std::vector<std::string> CommandLineArguments() {
  // main()'s argv is in the ANSI code page; the wide command line keeps every character.
  return ArgumentsOfCommandLine(GetCommandLineW());
}

void Win32Backend::ReportError(std::string_view message) {
  // A GUI program usually has no stderr; when it has one (started from a console or with
  // redirected handles), the message goes there as well.
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error != nullptr && error != INVALID_HANDLE_VALUE && GetFileType(error) != FILE_TYPE_UNKNOWN) {
    const std::string line = "Vorlendaze: " + std::string(message) + "\n";
    DWORD written = 0;
    WriteFile(error, line.data(), DWORD(line.size()), &written, nullptr);
  }
  // Over a window of ours that shows, the box is that window's: the window is disabled only
  // while the box is up, and has the keyboard again afterwards (with no owner, the focus went
  // to whatever window Windows chose, and the saver's keys were lost).
  const HWND owner = VisibleTopLevelWindow();
  MessageBoxW(owner, Widen(message).c_str(), L"Vorlendaze",
              MB_OK | MB_ICONERROR | (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL) |
                  MB_SETFOREGROUND | MB_TOPMOST);
  if (owner != nullptr && IsWindow(owner)) TakeForeground(owner);
}

HWND Win32Backend::VisibleTopLevelWindow() {
  for (const auto& [id, record] : windows_) {
    const HWND hwnd = record->hwnd;
    if (hwnd != nullptr && ::IsWindowVisible(hwnd) && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) == 0) {
      return hwnd;
    }
  }
  return nullptr;
}

}  // namespace vorlendaze::platform::win32
