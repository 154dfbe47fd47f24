// The taskbar back after the program is ended hard (TerminateProcess, taskkill /F, the Wine
// process killed), where no code of its own runs any more: a second copy of the program
// waits for this one to end and shows the taskbars it had hidden, unless told it ended well.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace vorlendaze::platform::win32 {

class TaskbarWatch {
 public:
  TaskbarWatch() = default;
  ~TaskbarWatch();
  TaskbarWatch(const TaskbarWatch&) = delete;
  TaskbarWatch& operator=(const TaskbarWatch&) = delete;

  // From now on, `hidden` comes back however this process ends (none: nothing watched).
  void Watch(const std::vector<HWND>& hidden);
  // This process has shown them itself: the watcher goes without touching anything. Safe to
  // call from a crash handler.
  void Stop();

 private:
  HANDLE watcher_ = nullptr;
};

}  // namespace vorlendaze::platform::win32
