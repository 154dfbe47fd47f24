// Where the primary display lies on the X screen.
#pragma once

#include <X11/Xlib.h>

#include "platform/backend.h"

namespace vorlendaze::platform::x11 {

// The primary monitor's rectangle in root-window coordinates (RandR 1.5 monitors, else the
// RandR primary output's CRTC), or the whole screen when RandR names no primary.
Rect PrimaryOutputRect(Display* display);

}  // namespace vorlendaze::platform::x11
