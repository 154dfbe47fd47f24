// The backend's life: what it sets up for the process, what it puts back when it ends (or the
// program crashes: an exception nobody catches ends the backend through its owner, the
// application).
#include "platform/win32/win32_backend.h"

#include <csignal>

#include "platform/win32/win32_factory.h"

namespace vorlendaze::platform::win32 {

namespace {

Win32Backend* g_live = nullptr;  // the backend a crash must clean up after
LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;

LONG WINAPI ShowTaskbarsOnCrash(EXCEPTION_POINTERS* info) {
  if (g_live != nullptr) g_live->RestoreTaskbars();
  return g_previous_filter != nullptr ? g_previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
}

// abort() (an assertion, the C run-time's own checks) ends the process without passing
// through the exception filter.
void ShowTaskbarsOnAbort(int) {
  if (g_live != nullptr) g_live->RestoreTaskbars();
  std::signal(SIGABRT, SIG_DFL);
  std::raise(SIGABRT);
}

// Started from a console: Ctrl+C, Ctrl+Break, the console closed, logoff or shutdown. The
// default handling that follows ends the process without unwinding.
BOOL WINAPI ShowTaskbarsOnConsoleEnd(DWORD) {
  if (g_live != nullptr) g_live->RestoreTaskbars();
  return FALSE;
}

}  // namespace

Win32Backend::Win32Backend() {
  RegisterWindowClass();
  StartFrameClock();
  g_live = this;
  g_previous_filter = SetUnhandledExceptionFilter(ShowTaskbarsOnCrash);
  std::signal(SIGABRT, ShowTaskbarsOnAbort);
  SetConsoleCtrlHandler(ShowTaskbarsOnConsoleEnd, TRUE);
}

Win32Backend::~Win32Backend() {
  while (!windows_.empty()) DestroyWindow(windows_.begin()->first);
  RestoreTaskbars();
  StopFrameClock();
  if (g_live == this) {
    g_live = nullptr;
    SetUnhandledExceptionFilter(g_previous_filter);
    std::signal(SIGABRT, SIG_DFL);
    SetConsoleCtrlHandler(ShowTaskbarsOnConsoleEnd, FALSE);
  }
}

std::unique_ptr<Backend> MakeWin32Backend() { return std::make_unique<Win32Backend>(); }

}  // namespace vorlendaze::platform::win32
