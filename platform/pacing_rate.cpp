/*
 * Keeps vouched and unvouched frames in separate estimates and picks the pacing rate from them.
 */
#include "platform/pacing_rate.h"

#include <algorithm>

#include "platform/frame_pacing.h"

namespace vorlendaze::platform {

void PacingRate::Shown(std::uint64_t time_us, std::uint64_t count, bool vouched) {
  (vouched ? display_ : ours_).Shown(time_us, count);
}

void PacingRate::Reset() {
  display_.Reset();
  ours_.Reset();
}

double PacingRate::Hz(double reported_hz) const {
  if (const std::optional<double> display = display_.RefreshHz()) return *display;
  const double reported = reported_hz > 0 ? reported_hz : kAssumedRefreshHz;
  // Without a display rate, 60 reported and 48 measured give 60; 75 measured gives 75.
  return std::max(reported, ours_.RefreshHz().value_or(0.0));
}

}  // namespace vorlendaze::platform
