// The X11 backend for a program's main, without bringing Xlib's headers along.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace vorlendaze::platform::x11 {

// Connects to $DISPLAY; without a display prints why and exits with status 1. Given the
// program's command line, a display mode's arguments (--root, --window-id ID, --picture FILE)
// make it draw into that window (X11Backend::HostIn); arguments that cannot be used, or a
// window one cannot draw in, are a one-line error and exit status 1.
std::unique_ptr<Backend> MakeX11Backend(int argc = 0, char** argv = nullptr);

}  // namespace vorlendaze::platform::x11
