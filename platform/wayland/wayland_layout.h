// The outputs as the toolkit's displays: Wayland lays outputs out in logical units, each of
// its own scale; screen coordinates are in pixels with the primary's top-left at (0, 0).
//
// An output's place is its logical position, relative to the primary's, times the largest
// scale of any output; its size is its own pixels. Outputs of one scale (the usual case) lie
// in screen coordinates exactly as their pixels do; of mixed scales they may leave gaps
// between them, never overlap, so a point names at most one display.
#pragma once

#include <vector>

#include "platform/backend.h"

namespace vorlendaze::platform::wayland {

struct OutputPlace {
  Rect logical;  // in the compositor's layout
  Size pixels;   // what covers it, in its own pixels
  double refresh_hz = 0;
};

// `outputs` with the primary first; the displays in the same order.
std::vector<Monitor> ScreenLayout(const std::vector<OutputPlace>& outputs);

}  // namespace vorlendaze::platform::wayland
