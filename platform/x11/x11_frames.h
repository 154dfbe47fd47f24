// One window's frames on their way to the screen, paced to the display: a frame is pending
// until it is shown, and the next is shown a whole number of refreshes later (frame_pacing.h).
//
// With the Present extension the server copies the changed part into the window at the chosen
// refresh (its vertical blank, so without tearing where the server has one), straight from the
// shared image where it can make a pixmap of it, else from a pixmap of the window's size the
// part is put into first; the frame is pending until the server reports it done.
// Without it the part is put into the window at once, and the frame counts as shown at an
// absolute deadline on the refresh rate of the RandR mode of the display the window is on.
//
// The rate passes are paced by is RandR's figure until the server's reports of shown frames
// (their UST and MSC) agree on one: then the measured rate, which is the display's real one
// where RandR has none or a wrong one (a virtual server, a mode's made-up timings).
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <optional>

#include "platform/backend.h"
#include "platform/pass_clock.h"
#include "platform/refresh_estimate.h"
#include "platform/x11/x11_shm.h"

namespace vorlendaze::platform::x11 {

// The Present extension of the server, when it has one.
struct PresentExtension {
  int opcode = -1;
  bool Available() const { return opcode >= 0; }
};
PresentExtension QueryPresentExtension(Display* display);

class FramePacer {
 public:
  FramePacer(Display* display, PresentExtension present, Window window, double refresh_hz);
  ~FramePacer();
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  // Shows the changed part of the image's surface at the next refresh due.
  void Present(BackBufferImage& image, GC gc, const Rect& changed, std::uint64_t now_ns);
  bool Pending(std::uint64_t now_ns);
  // While pending: when the wait for the frame ends at the latest.
  std::optional<std::uint64_t> WakeAtNs() const;
  // The server's report of a presented frame (a Present CompleteNotify for our window): when it
  // reached the screen (UST, microseconds) and at which refresh (MSC).
  void Completed(std::uint32_t serial, std::uint64_t ust, std::uint64_t msc);
  // The window is on another display now, or its mode changed: RandR's rate for it (0: none).
  void DisplayChanged(double refresh_hz);
  // The window is gone: nothing more to show, nothing to wait for.
  void WindowDestroyed();

  bool UsesPresent() const { return present_.Available(); }
  // The last frame was presented straight from the shared image.
  bool PresentedFromSharedImage() const { return from_shared_image_; }

 private:
  bool EnsurePixmap(std::int32_t width, std::int32_t height);

  Display* display_;
  PresentExtension present_;
  Window window_;
  // The rate passes follow: the measured one once it settles, else RandR's, else the usual.
  void ChooseRate();
  double display_hz_;
  RefreshEstimate measured_;
  std::uint64_t refreshes_per_pass_ = 1;
  std::uint64_t period_ns_ = 0;
  bool window_gone_ = false;

  // Present: the pixmap the server copies from, the part it copies, the last frame's refresh.
  Pixmap pixmap_ = None;
  std::int32_t pixmap_width_ = 0, pixmap_height_ = 0;
  XserverRegion update_ = None;
  std::uint32_t serial_ = 0;
  std::optional<std::uint64_t> last_msc_;

  bool from_shared_image_ = false;
  bool pending_ = false;
  // The last frame went through Present: it is pending until the server reports it, or
  // until give_up_ns_ when no report comes. Otherwise it was put into the window at once and
  // counts as shown when the pass clock says it is due.
  bool by_present_ = false;
  std::uint64_t give_up_ns_ = 0;
  PassClock put_clock_{PassClock::LateFrame::ShownAtOnce};
  std::uint64_t DeadlineNs() const { return by_present_ ? give_up_ns_ : put_clock_.Due(); }
};

}  // namespace vorlendaze::platform::x11
