/*
 * Alternates frames between two images and tracks what each is missing. Acquire picks an image and
 * reports its stale area; Presented makes it the shown one and adds the change to the other's
 * stale area.
 */
#include "platform/x11/x11_frame_images.h"

namespace vorlendaze::platform::x11 {

FrameBuffer FrameImages::Acquire(std::int32_t width, std::int32_t height, TRGB32 fill, bool last_in_use) {
  const std::size_t index = acquired_ ? *acquired_ : last_in_use ? 1 - shown_ : shown_;
  const Size size{width, height};
  // A size that failed is not tried again for the second image; another size is.
  if (index != shown_ && second_failed_at_ == size) return FrameBuffer{};
  Slot& slot = slots_[index];
  if (!slot.image) slot.image = std::make_unique<BackBufferImage>(display_, visual_, depth_);
  const Surface current = slot.image->View();
  if (current.width != width || current.height != height) {
    if (slot.image->Allocate(width, height, fill)) {
      slot.lacking = Rect{0, 0, width, height};
    } else if (index != shown_) {
      // Memory for the second is not there: the frame is drawn once the first is free.
      slot.image.reset();
      second_failed_at_ = size;
      return FrameBuffer{};
    }
  }
  acquired_ = index;
  const Surface surface = slot.image->View();
  return FrameBuffer{surface, slot.lacking.Intersect(Rect{0, 0, surface.width, surface.height})};
}

BackBufferImage* FrameImages::Presented(const Rect& changed) {
  if (!acquired_) return nullptr;
  shown_ = *acquired_;
  acquired_.reset();
  slots_[shown_].lacking = Rect{};
  Slot& other = slots_[1 - shown_];
  // Adds up over frames: an image passed over twice lacks the bounds of both changes.
  if (other.image) other.lacking = other.lacking.Union(changed);
  return slots_[shown_].image.get();
}

}  // namespace vorlendaze::platform::x11
