// A window's frame images. Usually one: the toolkit draws the next frame into it once the last
// is shown. But a frame presented straight from a shared image is read by the server until it
// is shown, so a frame drawn meanwhile (the toolkit draws ahead while the last one waits for
// its refresh) goes into a second image, presented once the first is shown; the two then take
// turns. Each image remembers what it lacks of the last presented frame.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/backend.h"
#include "platform/x11/x11_shm.h"

namespace vorlendaze::platform::x11 {

class FrameImages {
 public:
  FrameImages(Display* display, Visual* visual, int depth) : display_(display), visual_(visual), depth_(depth) {}

  // The image to draw the next frame into, `width` × `height` (a new one filled with `fill`):
  // the one the last frame came from, unless the server may still be reading that one
  // (`last_in_use`), then the other. The same one until Presented. No pixels when no image of
  // that size can be had.
  FrameBuffer Acquire(std::int32_t width, std::int32_t height, TRGB32 fill, bool last_in_use);
  // The acquired image, now presented with `changed`: it holds the last frame, and the other
  // lacks `changed` too. Null when none was acquired.
  BackBufferImage* Presented(const Rect& changed);
  // The image holding the last presented frame (what an expose shows), or null.
  BackBufferImage* Shown() const { return slots_[shown_].image.get(); }

 private:
  struct Slot {
    std::unique_ptr<BackBufferImage> image;
    Rect lacking;  // all of it until a frame is drawn into it
  };

  Display* display_;
  Visual* visual_;
  int depth_;
  std::array<Slot, 2> slots_;
  std::size_t shown_ = 0;
  std::optional<std::size_t> acquired_;
  // The second image could not be made at this size: frames wait for the first again.
  std::optional<Size> second_failed_at_;
};

}  // namespace vorlendaze::platform::x11
