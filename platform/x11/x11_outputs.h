// Where the primary display lies on the X screen, and which display shows a window.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/backend.h"

namespace vorlendaze::platform::x11 {

// The primary monitor's rectangle in root-window coordinates (RandR 1.5 monitors, else the
// RandR primary output's CRTC, else, without RandR 1.5, Xinerama's first head), or the whole
// screen when none names a primary.
Rect PrimaryOutputRect(Display* display);

// Every monitor of the default screen in root-window coordinates, the primary one
// (PrimaryOutputRect) first, then RandR 1.5's other active monitors (Xinerama's other heads
// where RandR 1.5 is missing), each place once.
std::vector<Rect> MonitorRectsOnRoot(Display* display);
// The same, each with the refresh rate of the display showing most of it (0: RandR does not say).
std::vector<Monitor> MonitorsOnRoot(Display* display);

// The display a window is on: the RandR CRTC of `root`'s screen showing most of its area (in
// root-window coordinates), else the primary output's (else the first lit output's), and the refresh rate
// of that CRTC's mode in Hz; 0 when RandR does not say (no extension, no mode, a mode without
// timings).
struct DisplayRate {
  unsigned long crtc = 0;  // 0: none known
  double refresh_hz = 0;
  bool operator==(const DisplayRate&) const = default;
};
DisplayRate DisplayRateUnder(Display* display, Window root, const Rect& area);

}  // namespace vorlendaze::platform::x11
