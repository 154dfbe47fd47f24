// A display's refresh rate as the frames shown on it tell it: each shown frame comes with the
// time it reached the screen (microseconds) and the display's refresh count at that moment
// (X11 Present's UST and MSC, Wayland presentation feedback's time and sequence). The rate is
// the slope of time over count, taken between frames half the recent ones apart, so timer
// jitter is spread over many refreshes, frames that skip refreshes count as they should, and a
// few odd reports are outvoted (the median of the slopes). It settles once most slopes agree,
// and follows the display when that changes (another monitor, another mode) as new frames
// replace the old.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vorlendaze::platform {

class RefreshEstimate {
 public:
  // A frame shown at `time_us`, at refresh number `count`. Time or count going backwards
  // (a clock stepped, a counter restarted) starts the estimate afresh from this frame.
  void Shown(std::uint64_t time_us, std::uint64_t count);
  // The refresh rate in Hz once recent frames agree on it; nothing before, or while they do
  // not agree.
  std::optional<double> RefreshHz() const;
  // Forgets every frame (the window went to another display).
  void Reset();

  // How many recent frames the estimate is taken from, and how few it needs.
  static constexpr std::size_t kFrames = 32;
  static constexpr std::size_t kFewestFrames = 12;

 private:
  struct Frame {
    std::uint64_t time_us = 0;
    std::uint64_t count = 0;
  };
  const Frame& Recent(std::size_t age) const;  // 0: the oldest kept

  std::array<Frame, kFrames> frames_{};
  std::size_t size_ = 0;
  std::size_t next_ = 0;
};

}  // namespace vorlendaze::platform
