// How big the surface is in the output's own pixels, and how the compositor is told that one
// buffer pixel is one of them: the saver shows its picture pixel for pixel on scaled outputs too.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/backend.h"

namespace vorlendaze::platform::wayland {

// What an output reports about itself.
struct OutputMetrics {
  Size mode;               // its current mode in pixels, turned as the output is (90°: swapped)
  std::int32_t scale = 1;  // wl_output's integer scale
};

struct Placement {
  Size pixels;                   // the buffer's size
  std::int32_t buffer_scale = 1; // wl_surface.set_buffer_scale
  bool viewport = false;         // the viewport's destination is the logical size, buffer scale 1
  Size logical;                  // the surface's size in the compositor's coordinates
};

// `logical`: the size the compositor configured (a 0 part: it lets us choose, and the output's
// logical size is taken). `output`: the output the surface is on, when known. `preferred_120`:
// the fractional-scale protocol's preferred scale in 120ths (0: none sent).
//  - a preferred fractional scale with viewporter: the logical size times it, through a viewport;
//  - an output whose mode lies between the logical size times its scale less one and times its
//    scale (a fractional scale the compositor rounds up, without telling the exact one) with
//    viewporter: the mode itself, through a viewport (the surface covers the output);
//  - otherwise the logical size times the output's integer scale, as the buffer scale.
Placement PlaceOnOutput(Size logical, std::optional<OutputMetrics> output, std::int32_t preferred_120,
                        bool has_viewporter, bool may_grow = false);

}  // namespace vorlendaze::platform::wayland
