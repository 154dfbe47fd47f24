// The X11 backend for a program's main, without bringing Xlib's headers along.
#pragma once

#include <memory>

#include "platform/backend.h"

namespace vorlendaze::platform::x11 {

// Connects to $DISPLAY; without a display prints why and exits with status 1.
std::unique_ptr<Backend> MakeX11Backend();

}  // namespace vorlendaze::platform::x11
