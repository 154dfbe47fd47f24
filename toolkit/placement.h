// Where a form's controls land in a window of another size (the form's own window after its
// display changed size, or a window covering another display).
#pragma once

#include <cstdint>

#include "platform/backend.h"

namespace vorlendaze::toolkit {

class TControl;

// A control centred in a form of size `from` (half the form less half the control, ties to the
// even neighbour: the saver's own centring) is centred by the same rounding in a window of size
// `to`, each direction on its own; otherwise it keeps its place, as controls anchored to the
// top left do.
platform::Point PlacedIn(const TControl& control, platform::Size from, platform::Size to);

}  // namespace vorlendaze::toolkit
