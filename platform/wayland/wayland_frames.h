// One surface's frames on their way to the screen: one pass per wl_surface.frame callback, at
// most one per RefreshesPerPass refreshes (frame_pacing.h) of the output it is on.
//
// A frame is pending from its commit until the compositor's frame callback says it is a good
// time to draw the next, while the compositor holds every buffer, and, on the clock, until it has been up for its number of refreshes
// less half a refresh. The clock's schedule advances by a whole pass each frame (a late pass
// starts it afresh), so a compositor whose callbacks come faster than the output's refresh
// (wlroots' headless outputs tick every whole millisecond) still gets no more than its rate.
// A compositor that shows the surface nowhere sends no callbacks: the passes stop with it.
//
// The rate is the refresh the compositor's presentation feedback reports, else the output's
// mode; measured from the feedback's times and sequence (pacing_rate.h) where the compositor
// flags them as the display's (VSYNC and HW_CLOCK), and otherwise only ever raised by that measure.
#pragma once

#include <wayland-client.h>

struct wp_presentation_feedback;

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/backend.h"
#include "platform/pacing_rate.h"
#include "platform/pass_clock.h"
#include "platform/wayland/wayland_buffers.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_surface.h"

namespace vorlendaze::platform::wayland {

class FramePacer {
 public:
  FramePacer(Connection& connection, Cover& cover);
  ~FramePacer();
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  // The buffer to draw the next frame into, of `size` (see Backend::AcquireFrame). While the
  // last frame is on its way, only one of two: a frame drawn ahead takes a buffer the
  // compositor has already given back, never a third one's memory (33 MB at 4K).
  FrameBuffer Acquire(Size size) {
    size_ = size;
    return buffers_.Acquire(size, callback_ ? 2 : ShmBuffers::kMaxBuffers);
  }
  // Commits the acquired buffer, damaged where it changed.
  void Present(const Rect& changed, std::uint64_t now_ns);
  bool Pending(std::uint64_t now_ns);
  // While pending on the clock only: when that wait ends.
  std::optional<std::uint64_t> WakeAtNs() const;
  // Frames whose callback came (the first one: the surface is on screen).
  std::uint64_t FramesShown() const { return frames_shown_; }
  std::size_t BufferCount() const { return buffers_.Count(); }

 private:
  static void Done(void* data, wl_callback* callback, std::uint32_t time);
  static void Presented(void* data, wp_presentation_feedback* feedback, std::uint32_t seconds_high,
                        std::uint32_t seconds_low, std::uint32_t nanoseconds, std::uint32_t refresh_ns,
                        std::uint32_t count_high, std::uint32_t count_low, std::uint32_t flags);
  static void Discarded(void* data, wp_presentation_feedback* feedback);
  void Forget(wp_presentation_feedback* feedback);
  double RefreshHz() const;

  Connection& connection_;
  Cover& cover_;
  ShmBuffers buffers_;
  wl_callback* callback_ = nullptr;
  Size size_;  // of the buffers acquired
  // When the frame on screen has been up for its refreshes: a commit shows at a coming
  // refresh, so one that came late is up a pass from then.
  PassClock clock_{PassClock::LateFrame::ShownAPassLater};
  std::uint64_t half_refresh_ns_ = 0;
  std::uint64_t frames_shown_ = 0;
  // Presentation feedback asked for and not yet answered; what the answers told.
  std::vector<wp_presentation_feedback*> feedback_;
  PacingRate rate_;
  std::uint32_t reported_refresh_ns_ = 0;  // 0: none reported (an output of no fixed rate)
};

}  // namespace vorlendaze::platform::wayland
