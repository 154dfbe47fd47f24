/*
 * Re-centres a control for a new window size on each axis where it sits exactly at the old rounded
 * centre.
 */
#include "toolkit/placement.h"

#include "toolkit/controls.h"
#include "toolkit/runtime.h"

namespace vorlendaze::toolkit {
namespace {

// Outer 101 and inner 50 give 25.5, which rounds to 26.
std::int32_t Centred(std::int32_t outer, std::int32_t inner) { return std::int32_t(Round(outer / 2.0 - inner / 2.0)); }

}  // namespace

platform::Point PlacedIn(const TControl& control, platform::Size from, platform::Size to) {
  platform::Point at{control.Left(), control.Top()};
  if (at.x == Centred(from.width, control.Width())) at.x = Centred(to.width, control.Width());
  if (at.y == Centred(from.height, control.Height())) at.y = Centred(to.height, control.Height());
  return at;
}

}  // namespace vorlendaze::toolkit
