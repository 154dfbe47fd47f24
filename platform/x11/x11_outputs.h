// Where the primary display lies on the X screen.
#pragma once

#include <X11/Xlib.h>

#include "platform/backend.h"

namespace vorlendaze::platform::x11 {

// The primary monitor's rectangle in root-window coordinates (RandR 1.5 monitors, else the
// RandR primary output's CRTC), or the whole screen when RandR names no primary.
Rect PrimaryOutputRect(Display* display);

// The refresh rate of the primary output's mode (else the first lit output's), in Hz; 0 when
// RandR does not say (no extension, no mode, a mode without timings).
double PrimaryRefreshHz(Display* display);

}  // namespace vorlendaze::platform::x11
