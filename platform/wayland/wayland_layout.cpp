/*
 * Converts output rectangles from the compositor's logical units to pixel rectangles in two
 * passes: the first finds the largest scale, the second places every output by it.
 */
#include "platform/wayland/wayland_layout.h"

#include <algorithm>
#include <cmath>

namespace vorlendaze::platform::wayland {

namespace {
// An output of no logical width counts as scale 1, which avoids dividing by zero.
double PixelsPerUnit(const OutputPlace& output) {
  return output.logical.Width() > 0 ? double(output.pixels.width) / output.logical.Width() : 1.0;
}
}  // namespace

std::vector<Monitor> ScreenLayout(const std::vector<OutputPlace>& outputs) {
  std::vector<Monitor> monitors;
  if (outputs.empty()) return monitors;
  double largest = 1;
  for (const OutputPlace& output : outputs) largest = std::max(largest, PixelsPerUnit(output));
  const Point origin{outputs.front().logical.left, outputs.front().logical.top};
  for (const OutputPlace& output : outputs) {
    // With scales 2 and 1, an output 1920 units right of the primary starts at pixel 3840.
    const std::int32_t left = std::int32_t(std::lround((output.logical.left - origin.x) * largest));
    const std::int32_t top = std::int32_t(std::lround((output.logical.top - origin.y) * largest));
    monitors.push_back(Monitor{Rect{left, top, left + output.pixels.width, top + output.pixels.height},
                               output.refresh_hz, PixelsPerUnit(output), monitors.empty()});
  }
  return monitors;
}

}  // namespace vorlendaze::platform::wayland
