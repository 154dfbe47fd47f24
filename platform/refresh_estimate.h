// A display's refresh rate as the frames shown on it tell it: each shown frame comes with the
// time it reached the screen (microseconds) and the display's refresh count at that moment
// (X11 Present's UST and MSC, Wayland presentation feedback's time and sequence). The rate is
// the slope of time over count, taken between frames half the recent ones apart, so timer
// jitter is spread over many refreshes, frames that skip refreshes count as they should, and a
// few odd reports are outvoted (the median of the slopes). It settles once most slopes agree,
// keeps that rate while they do not (a burst of late reports), and follows the display when
// that changes (another monitor, another mode) as new frames replace the old.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace vorlendaze::platform {

class RefreshEstimate {
 public:
  // A frame shown at `time_us`, at refresh number `count`. A step no display takes (time or
  // count going backwards, a clock or counter that leaps) starts the measuring afresh from
  // this frame; the rate settled on so far stays until new frames agree on one.
  void Shown(std::uint64_t time_us, std::uint64_t count);
  // The refresh rate in Hz that recent frames last agreed on; nothing before they first did.
  std::optional<double> RefreshHz() const { return settled_hz_; }
  // Forgets every frame and the rate (the window went to another display).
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
  void Restart();
  // The rate the frames kept agree on, if they do.
  std::optional<double> Agreed() const;

  std::array<Frame, kFrames> frames_{};
  std::size_t size_ = 0;
  std::size_t next_ = 0;
  std::optional<double> settled_hz_;
};

}  // namespace vorlendaze::platform
