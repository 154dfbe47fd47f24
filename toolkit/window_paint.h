// Composing a window's frame from its colour and its controls.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/backend.h"

namespace vorlendaze::toolkit {

class TControl;

// A frame into the buffer the backend handed out: `changed`, clipped to the buffer, and what
// the buffer lacks of the last frame outside it, so the whole buffer holds the frame (each
// pixel written once). In each part the colour first, then each visible control bottom to top
// at the place `place` gives it; the colour only where no control paints every pixel anyway
// (the largest such area: in the saver, the full-screen picture). Returns the part to
// present: `changed` clipped (empty: nothing drawn).
platform::Rect PaintFrame(const platform::FrameBuffer& frame, const platform::Rect& changed, TRGB32 colour,
                          const std::vector<TControl*>& controls,
                          const std::function<platform::Point(const TControl&)>& place);

// A frame drawn into a buffer and not yet presented: the part to present, and the buffer.
struct DrawnFrame {
  platform::Rect area;
  platform::Surface surface;
};

// PaintFrame into a buffer that may hold a frame drawn already (`drawn`, which grows by what is
// drawn now): drawn into again before it is presented, the same buffer lacks nothing more, its
// lacking part drawn the first time.
void PaintFrameMore(platform::FrameBuffer frame, const platform::Rect& changed, TRGB32 colour,
                    const std::vector<TControl*>& controls,
                    const std::function<platform::Point(const TControl&)>& place, std::optional<DrawnFrame>& drawn);

}  // namespace vorlendaze::toolkit
