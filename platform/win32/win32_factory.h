// The Win32 backend for a program's main, without bringing <windows.h> along.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace vorlendaze::platform::win32 {

std::unique_ptr<Backend> MakeWin32Backend();

// Show mode runs once in a session: false while another process has it (two idle launchers,
// a restart race). Taken for the rest of the process's life.
bool TakeShowModeLock();

// The program's arguments after its name, UTF-8, from the wide command line.
std::vector<std::string> CommandLineArguments();

}  // namespace vorlendaze::platform::win32
