// The refresh rate measured from shown frames: displays of every common rate, timer jitter,
// frames that skip refreshes, clocks and counters that jump, and the display changing.
#include "platform/refresh_estimate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorlendaze::platform {
namespace {

struct Frame {
  std::int64_t time_us;
  std::uint64_t count;
};

// Frames shown on a display of `hz`, one every `step` refreshes, from `start`.
struct Display {
  double hz;
  std::uint64_t step = 1;
  std::int64_t jitter_us = 0;       // each time off by up to this much, either way
  std::uint64_t skip_every = 0;     // every n-th frame skips 1..3 refreshes more
  std::int64_t start_us = 1'000'000;
  std::uint64_t start_count = 1000;
};

std::vector<Frame> Frames(const Display& display, int frames) {
  std::vector<Frame> shown;
  std::uint64_t count = display.start_count;
  std::uint32_t random = 12345;
  for (int i = 0; i < frames; ++i) {
    random = random * 1103515245u + 12345u;
    if (display.skip_every != 0 && i % display.skip_every == display.skip_every - 1) count += 1 + (random >> 16) % 3;
    const std::int64_t jitter =
        display.jitter_us == 0 ? 0 : std::int64_t((random >> 8) % std::uint32_t(2 * display.jitter_us + 1)) - display.jitter_us;
    const double exact = double(display.start_us) + double(count - display.start_count) * 1e6 / display.hz;
    shown.push_back({std::int64_t(exact) + jitter, count});
    count += display.step;
  }
  return shown;
}

std::vector<Frame> Then(std::vector<Frame> first, const std::vector<Frame>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

struct Case {
  std::string name;
  std::vector<Frame> frames;
  std::optional<double> hz;  // nothing: no estimate
};

TEST(RefreshEstimate, MeasuresTheRateFramesShowOrNone) {
  // After 40 frames at 60 Hz, the same display's counter restarted and its clock stepped.
  const auto sixty = Frames({60.0}, 40);
  std::vector<Frame> one_wild = Frames({60.0}, 40);
  one_wild[20].time_us += 40'000;
  std::vector<Frame> repeated;
  for (const Frame& frame : Frames({60.0}, 30)) repeated.insert(repeated.end(), {frame, frame});
  // One refresh apart, 5 to 45 ms apart in time.
  std::vector<Frame> erratic = Frames({60.0}, 40);
  std::uint32_t random = 7;
  for (std::size_t i = 1; i < erratic.size(); ++i) {
    random = random * 1103515245u + 12345u;
    erratic[i].time_us = erratic[i - 1].time_us + 5'000 + std::int64_t((random >> 8) % 40'000);
  }
  std::vector<Frame> erratic_after = erratic;
  for (Frame& frame : erratic_after) {
    frame.time_us += 1'000'000;
    frame.count += 1001;
  }

  const std::vector<Case> cases = {
      {"60 Hz", Frames({60.0}, 40), 60.0},
      {"59.94 Hz", Frames({59.94}, 40), 59.94},
      {"144 Hz, every third refresh", Frames({144.0, 3}, 40), 144.0},
      {"240 Hz, every fourth refresh", Frames({240.0, 4}, 40), 240.0},
      {"30 Hz", Frames({30.0}, 40), 30.0},
      {"120 Hz, every second refresh", Frames({120.0, 2}, 40), 120.0},
      {"144 Hz, times off by up to 2 ms", Frames({144.0, 3, 2000}, 40), 144.0},
      {"60 Hz, times off by up to 3 ms", Frames({60.0, 1, 3000}, 40), 60.0},
      {"60 Hz, refreshes skipped now and then", Frames({60.0, 1, 0, 4}, 40), 60.0},
      {"144 Hz, refreshes skipped now and then, jitter", Frames({144.0, 3, 1000, 5}, 40), 144.0},
      {"too few frames yet", Frames({60.0}, int(RefreshEstimate::kFewestFrames) - 1), std::nullopt},
      {"just enough frames", Frames({60.0}, int(RefreshEstimate::kFewestFrames)), 60.0},
      {"one frame's time far off", one_wild, 60.0},
      {"every frame reported twice", repeated, 60.0},
      // The frames after a jump measured alone: another rate, not a mix of the two.
      {"counter restarted", Then(sixty, Frames({144.0, 3, 0, 0, 3'000'000, 5}, 20)), 144.0},
      {"clock stepped back", Then(sixty, Frames({144.0, 3, 0, 0, 10, 2000}, 20)), 144.0},
      {"counter leaps ahead", Then(sixty, Frames({144.0, 3, 0, 0, 1'700'000, 9'000'000}, 20)), 144.0},
      {"counter restarted, too few frames since: the rate before", Then(sixty, Frames({144.0, 3, 0, 0, 3'000'000, 5}, 5)), 60.0},
      {"display changes from 60 to 144 Hz", Then(sixty, Frames({144.0, 3, 0, 0, 1'700'000, 1040}, 40)), 144.0},
      {"display changes from 144 to 30 Hz", Then(Frames({144.0, 3}, 40), Frames({30.0, 1, 0, 0, 2'000'000, 1200}, 40)), 30.0},
      {"frames that agree on no rate", erratic, std::nullopt},
      {"a rate agreed on, then frames that agree on none", Then(sixty, Then({{1'700'000, 2000}}, erratic_after)), 60.0},
      {"a clock far too fast for a display", Frames({5000.0}, 40), std::nullopt},
      {"a clock far too slow for a display", Frames({2.0}, 40), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefreshEstimate estimate;
    for (const Frame& frame : c.frames) estimate.Shown(std::uint64_t(frame.time_us), frame.count);
    const std::optional<double> hz = estimate.RefreshHz();
    ASSERT_EQ(hz.has_value(), c.hz.has_value()) << (hz ? *hz : 0.0);
    if (c.hz) {
      EXPECT_NEAR(*hz, *c.hz, *c.hz * 0.005);
    }
  }
}

TEST(RefreshEstimate, ForgetsTheFramesAndTheRateOnReset) {
  RefreshEstimate estimate;
  for (const Frame& frame : Frames({144.0, 3}, 40)) estimate.Shown(std::uint64_t(frame.time_us), frame.count);
  ASSERT_TRUE(estimate.RefreshHz());
  estimate.Reset();
  EXPECT_FALSE(estimate.RefreshHz());
  // What comes after is measured alone: the new display's frames, not a mix.
  for (const Frame& frame : Frames({60.0, 1, 0, 0, 1'000'000, 1}, int(RefreshEstimate::kFewestFrames)))
    estimate.Shown(std::uint64_t(frame.time_us), frame.count);
  ASSERT_TRUE(estimate.RefreshHz());
  EXPECT_NEAR(*estimate.RefreshHz(), 60.0, 0.3);
}

}  // namespace
}  // namespace vorlendaze::platform
