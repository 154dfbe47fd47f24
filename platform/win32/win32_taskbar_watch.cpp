// The watcher is the program itself, started with a switch that is handled before main: any
// program built on this backend can then be its own watcher, and the saver's command line
// never sees it.
#include "platform/win32/win32_taskbar_watch.h"

#include "platform/win32/win32_backend.h"

#include <shellapi.h>

#include <cstdint>
#include <cwchar>
#include <string>

namespace vorlendaze::platform::win32 {

namespace {

constexpr wchar_t kWatchSwitch[] = L"--show-taskbars-after";

std::uint64_t CreationTimeOf(HANDLE process) {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (!GetProcessTimes(process, &created, &ended, &kernel, &user)) return 0;
  return (std::uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// argv: the switch, the watched process's id and creation time, the taskbars' handles. A
// process of that id started at another time is not the one watched: it ended already.
void ShowTaskbarsAfter(int argc, wchar_t** argv) {
  const DWORD pid = DWORD(std::wcstoul(argv[2], nullptr, 10));
  const std::uint64_t created = std::wcstoull(argv[3], nullptr, 10);
  if (const HANDLE watched = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid)) {
    if (CreationTimeOf(watched) == created) WaitForSingleObject(watched, INFINITE);
    CloseHandle(watched);
  }
  for (int i = 4; i < argc; ++i) {
    const auto hwnd = reinterpret_cast<HWND>(std::uintptr_t(std::wcstoull(argv[i], nullptr, 10)));
    if (IsWindow(hwnd) && !IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
  }
}

// Before main, so that a watcher never becomes a second saver.
const bool g_ran_as_watcher = [] {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const bool watcher = argv != nullptr && argc >= 4 && std::wcscmp(argv[1], kWatchSwitch) == 0;
  if (watcher) ShowTaskbarsAfter(argc, argv);
  LocalFree(argv);
  if (watcher) ExitProcess(0);
  return false;
}();

}  // namespace

TaskbarWatch::~TaskbarWatch() { Stop(); }

void TaskbarWatch::Watch(const std::vector<HWND>& hidden) {
  Stop();
  if (hidden.empty()) return;
  const std::wstring program = OwnProgramPath();
  if (program.empty()) return;
  std::wstring command = L"\"" + program + L"\" " + kWatchSwitch + L" " +
                         std::to_wstring(GetCurrentProcessId()) + L" " +
                         std::to_wstring(CreationTimeOf(GetCurrentProcess()));
  for (const HWND hwnd : hidden) command += L" " + std::to_wstring(std::uintptr_t(hwnd));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // No handle of ours goes along (a caller's pipe stays closable), nor a console.
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE,
                      DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                      &started)) {
    return;
  }
  CloseHandle(started.hThread);
  watcher_ = started.hProcess;
}

void TaskbarWatch::Stop() {
  if (watcher_ == nullptr) return;
  TerminateProcess(watcher_, 0);
  CloseHandle(watcher_);
  watcher_ = nullptr;
}

}  // namespace vorlendaze::platform::win32
