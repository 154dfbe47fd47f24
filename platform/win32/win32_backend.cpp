// The backend's life: what it sets up for the process, what it puts back when it ends (or the
// program crashes).
#include "platform/win32/win32_backend.h"

#include <exception>

#include "platform/win32/win32_factory.h"

namespace vorlendaze::platform::win32 {

namespace {

Win32Backend* g_live = nullptr;  // the backend a crash must clean up after
LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;
std::terminate_handler g_previous_terminate = nullptr;

// Bits 8-9 of the x87 control word: 11 is 64-bit precision. _control87 cannot change them
// on x86-64, so the word is set directly.
void SelectExtendedPrecision() {
  std::uint16_t control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  control = std::uint16_t(control | 0x0300);
  __asm__ volatile("fldcw %0" : : "m"(control));
}

LONG WINAPI ShowTaskbarsOnCrash(EXCEPTION_POINTERS* info) {
  if (g_live != nullptr) g_live->RestoreTaskbars();
  return g_previous_filter != nullptr ? g_previous_filter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void ShowTaskbarsOnTerminate() {
  if (g_live != nullptr) g_live->RestoreTaskbars();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

}  // namespace

Win32Backend::Win32Backend() {
  // The colour engine computes in the x87 extended format; mingw's start-up code selects
  // 64-bit precision, and this keeps it so whatever ran before (a DLL may lower it).
  SelectExtendedPrecision();
  RegisterWindowClass();
  g_live = this;
  g_previous_filter = SetUnhandledExceptionFilter(ShowTaskbarsOnCrash);
  g_previous_terminate = std::set_terminate(ShowTaskbarsOnTerminate);
}

Win32Backend::~Win32Backend() {
  while (!windows_.empty()) DestroyWindow(windows_.begin()->first);
  RestoreTaskbars();
  if (g_live == this) {
    g_live = nullptr;
    SetUnhandledExceptionFilter(g_previous_filter);
    std::set_terminate(g_previous_terminate);
  }
}

std::unique_ptr<Backend> MakeWin32Backend() { return std::make_unique<Win32Backend>(); }

}  // namespace vorlendaze::platform::win32
