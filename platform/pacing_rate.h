// The rate a surface's passes are paced by, from what the desktop tells of its display: the
// shown frames' times and refresh counts, and the rate it reports (a mode's, a compositor's
// stated refresh).
//
// A rate measured from shown frames is the display's only where the desktop vouches that the
// times and counts are the display's own refreshes (Wayland presentation feedback's VSYNC with
// HW_CLOCK; X11 Present's MSC on a server that counts vertical blanks). Then it
// wins over the reported rate either way. Otherwise the count may be the compositor's frames,
// which are ours (GNOME's feedback counts frames shown): their rate is then at most the
// display's, so it may raise the pacing above the reported rate, never lower it. Pacing slower
// would make the frames slower still, and the measure with them, for good.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/refresh_estimate.h"

namespace vorlendaze::platform {

// Wayland presentation feedback's kinds (wp_presentation_feedback.kind). Feedback vouches for
// the display only when its frames were shown at a refresh and timed by the display's clock;
// HW_COMPLETION alone (GNOME Shell composing in software) says neither.
namespace feedback_kind {
constexpr std::uint32_t kVsync = 0x1, kHwClock = 0x2, kHwCompletion = 0x4;
constexpr bool DisplaysOwn(std::uint32_t kind) { return (kind & kVsync) && (kind & kHwClock); }
}  // namespace feedback_kind

class PacingRate {
 public:
  // A frame shown at `time_us`, at number `count`; `vouched`: the desktop says these are the
  // display's refresh times and counts.
  void Shown(std::uint64_t time_us, std::uint64_t count, bool vouched);
  // Forgets every frame (the surface went to another display, or its mode changed).
  void Reset();
  // The rate to pace by, given the rate the desktop reports (0: none).
  double Hz(double reported_hz) const;

 private:
  RefreshEstimate display_;  // vouched frames
  RefreshEstimate ours_;     // frames that may count only ours
};

}  // namespace vorlendaze::platform
