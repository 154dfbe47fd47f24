// When the next pass is due: the one clock every desktop paces its frames by. A pass stays up
// for a whole number of refreshes (frame_pacing.h); each frame is due that long after the one
// before, unless it came late, which starts the count afresh instead of making up for it with
// quicker frames.
#pragma once

#include <cstdint>

namespace vorlendaze::platform {

class PassClock {
 public:
  // When a late frame reaches the screen: at once where the desktop puts it there as it is
  // drawn (X11 without Present, GDI), or a pass later where a compositor shows it at a coming
  // refresh and the frame before stays up meanwhile (Wayland).
  enum class LateFrame { ShownAtOnce, ShownAPassLater };

  explicit PassClock(LateFrame late) : late_(late) {}

  // A frame handed to the desktop at `now`, a pass lasting `step` (on any one clock: the
  // desktop's nanoseconds or ticks); gives when it is due on screen.
  std::uint64_t FrameHandedOver(std::uint64_t now, std::uint64_t step) {
    if (due_ != 0 && due_ + step >= now) {
      due_ += step;
    } else {
      due_ = late_ == LateFrame::ShownAtOnce ? now : now + step;
    }
    return due_;
  }
  // The desktop said when the last frame was shown: the next one counts from there.
  void ShownAt(std::uint64_t shown) { due_ = shown; }

  // When the last frame handed over is due; 0 before the first.
  std::uint64_t Due() const { return due_; }

 private:
  LateFrame late_;
  std::uint64_t due_ = 0;
};

}  // namespace vorlendaze::platform
