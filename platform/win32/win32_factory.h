// The Win32 backend for a program's main, without bringing <windows.h> along.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace vorlendaze::platform::win32 {

std::unique_ptr<Backend> MakeWin32Backend();

}  // namespace vorlendaze::platform::win32
