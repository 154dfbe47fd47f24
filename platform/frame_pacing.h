// How long one pass stays on screen. A pass is shown for a whole number of display refreshes,
// the fewest that keep the rate at 60 passes a second or below: every pass equally long, and the
// hue turning no faster than about once round a second, whatever the display's rate.
#pragma once

#include <cstdint>

namespace vorlendaze::platform {

constexpr double kMaxPassesPerSecond = 60.0;
// What the desktops we cannot ask report: the common rate.
constexpr double kAssumedRefreshHz = 60.0;

// 60 Hz: 1, 75 Hz and 120 Hz: 2, 144 Hz: 3. Rates a little above 60 (a mode's clock rounded,
// 60.02 Hz) still count as 60.
constexpr std::int64_t RefreshesPerPass(double refresh_hz) {
  if (!(refresh_hz > 0)) return 1;
  std::int64_t refreshes = 1;
  while (refresh_hz / double(refreshes) > kMaxPassesPerSecond + 0.5) ++refreshes;
  return refreshes;
}

static_assert(RefreshesPerPass(60.0) == 1 && RefreshesPerPass(59.94) == 1 && RefreshesPerPass(60.3) == 1);
static_assert(RefreshesPerPass(75.0) == 2 && RefreshesPerPass(120.0) == 2 && RefreshesPerPass(144.0) == 3);
static_assert(RefreshesPerPass(240.0) == 4 && RefreshesPerPass(30.0) == 1 && RefreshesPerPass(0.0) == 1);

}  // namespace vorlendaze::platform
