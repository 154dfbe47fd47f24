// Which rate passes are paced by, for the feedback each desktop gives: GNOME's (the frames it
// showed, counted, no display flags), sway's headless and DRM outputs, KWin's none, stalls,
// bursts, a display that speeds up, Xwayland's counter.
#include "platform/pacing_rate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vorlendaze::platform {
namespace {

struct Shown {
  std::uint64_t time_us;
  std::uint64_t count;
  bool vouched;
};

// What each desktop's feedback says of its frames.
constexpr std::uint32_t kGnomeKind = feedback_kind::kHwCompletion;  // GNOME Shell 43, software
constexpr std::uint32_t kSwayHeadlessKind = 0;
constexpr std::uint32_t kDrmKind = feedback_kind::kVsync | feedback_kind::kHwClock | feedback_kind::kHwCompletion;
constexpr bool kGnome = feedback_kind::DisplaysOwn(kGnomeKind);
constexpr bool kSwayHeadless = feedback_kind::DisplaysOwn(kSwayHeadlessKind);
constexpr bool kDrm = feedback_kind::DisplaysOwn(kDrmKind);
static_assert(!kGnome && !kSwayHeadless && kDrm);

// `frames` frames `interval_us` apart from `start_us`, each `step` further on the count.
std::vector<Shown> Frames(int frames, double interval_us, std::uint64_t step, bool vouched,
                       std::uint64_t start_us = 1'000'000, std::uint64_t start_count = 100) {
  std::vector<Shown> run;
  for (int i = 0; i < frames; ++i)
    run.push_back({start_us + std::uint64_t(i * interval_us), start_count + std::uint64_t(i) * step, vouched});
  return run;
}
std::vector<Shown> Then(std::vector<Shown> first, const std::vector<Shown>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
// Continues `before` after a gap of `gap_us`: the next frame's time and count follow on.
std::vector<Shown> After(const std::vector<Shown>& before, std::uint64_t gap_us, std::uint64_t count_gap, int frames,
                         double interval_us, std::uint64_t step, bool vouched) {
  const Shown& last = before.back();
  return Then(before, Frames(frames, interval_us, step, vouched, last.time_us + gap_us, last.count + count_gap));
}

constexpr double k60 = 1e6 / 60, k144 = 1e6 / 144;

struct Case {
  std::string name;
  std::vector<Shown> frames;
  double reported_hz;  // feedback's refresh or the output's mode; 0: none
  double paced_hz;
};

TEST(PacingRate, MeasuresOnlyTheDisplaysOwnRefreshesAndNeverSlowsForOurFrames) {
  // GNOME Shell composing in software: flags 0, the count one per frame it showed, ours 20 a
  // second, its refresh reported as 16.67 ms.
  const auto gnome_slow = Frames(200, 50'000, 1, kGnome);
  // Then the shell is quick again: our frames at the refresh.
  const auto gnome_recovered = After(gnome_slow, 20'000, 1, 80, k60, 1, kGnome);
  // A 60 Hz display that vouches, then a monitor of 144 Hz (every third refresh shown).
  const auto drm_60 = Frames(40, k60, 1, true);
  const auto drm_144_after_60 = After(drm_60, 500'000, 1000, 144 / 3, 3 * k144, 3, true);
  // Vouched 60 Hz with a 2 s stall (the count goes on), then again.
  const auto stalled = After(drm_60, 2'000'000, 120, 40, k60, 1, true);
  // Vouched 60 Hz, then a burst of eight late reports at one moment.
  std::vector<Shown> burst = drm_60;
  for (int i = 0; i < 8; ++i) burst.push_back({burst.back().time_us + 1, burst.back().count + 1, true});
  burst = After(burst, std::uint64_t(k60), 1, 40, k60, 1, true);
  // An unvouched counter of a compositor slowed for 6 s in the middle.
  const auto slowed_then_quick =
      After(After(Frames(60, k60, 1, kGnome), 40'000, 1, 6 * 27, 1e6 / 27, 1, kGnome), 20'000, 1, 60, k60, 1, kGnome);

  const std::vector<Case> cases = {
      {"GNOME, slow shell: the reported refresh, not our 20 frames a second", gnome_slow, 60.0, 60.0},
      {"GNOME, quick again", gnome_recovered, 60.0, 60.0},
      {"GNOME slowed for 6 s, then quick", slowed_then_quick, 60.0, 60.0},
      {"GNOME without a reported refresh: the usual rate", gnome_slow, 0.0, 60.0},
      {"sway headless: flags 0, a commit counter, 60 Hz reported", Frames(120, k60, 1, kSwayHeadless), 60.0, 60.0},
      {"sway headless at 144 Hz, every third refresh", Frames(120, 3 * k144, 1, kSwayHeadless), 144.0, 144.0},
      {"sway on a vouching 144 Hz display, every third refresh", Frames(60, 3 * k144, 3, kDrm), 144.0, 144.0},
      {"KWin: no feedback, the output's mode", {}, 60.0, 60.0},
      {"KWin: no feedback, a 75 Hz mode", {}, 75.0, 75.0},
      {"no feedback, no mode", {}, 0.0, 60.0},
      {"vouched 30 Hz where 60 is reported", Frames(60, 1e6 / 30, 1, true), 60.0, 30.0},
      {"vouched 60 Hz where 144 is reported", Frames(60, k60, 1, true), 144.0, 60.0},
      {"unvouched 144 Hz where 60 is reported: raised", Frames(60, k144, 1, false), 60.0, 144.0},
      {"vouched, a 2 s stall", stalled, 60.0, 60.0},
      {"vouched, a burst of late reports", burst, 60.0, 60.0},
      {"vouched, 60 then 144 Hz", drm_144_after_60, 60.0, 144.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacingRate rate;
    for (const Shown& frame : c.frames) rate.Shown(frame.time_us, frame.count, frame.vouched);
    EXPECT_NEAR(rate.Hz(c.reported_hz), c.paced_hz, c.paced_hz * 0.005);
  }
}

TEST(PacingRate, NeverBelowTheReportedRateWhileOurFramesAreSlow) {
  // Frame by frame, whatever our frames' rate does, unvouched counts never pace below 60.
  PacingRate rate;
  for (const Shown& frame : After(Frames(300, 1e6 / 19.5, 1, false), 40'000, 1, 100, k60, 1, false)) {
    rate.Shown(frame.time_us, frame.count, frame.vouched);
    ASSERT_GE(rate.Hz(60.0), 60.0);
  }
}

TEST(PacingRate, FollowsAVouchedDisplayThatSpeedsUpWithinASecond) {
  PacingRate rate;
  const auto slow = Frames(60, 1e6 / 30, 1, true);
  for (const Shown& frame : slow) rate.Shown(frame.time_us, frame.count, frame.vouched);
  ASSERT_NEAR(rate.Hz(60.0), 30.0, 0.2);
  // One second of 60 Hz frames.
  for (const Shown& frame : Frames(60, k60, 1, true, slow.back().time_us + std::uint64_t(k60), slow.back().count + 2))
    rate.Shown(frame.time_us, frame.count, frame.vouched);
  EXPECT_NEAR(rate.Hz(60.0), 60.0, 0.3);
}

TEST(PacingRate, ForgetsTheMeasureOnReset) {
  PacingRate rate;
  for (const Shown& frame : Frames(40, 1e6 / 30, 1, true)) rate.Shown(frame.time_us, frame.count, frame.vouched);
  ASSERT_NEAR(rate.Hz(60.0), 30.0, 0.2);
  rate.Reset();
  EXPECT_DOUBLE_EQ(rate.Hz(60.0), 60.0);
}

}  // namespace
}  // namespace vorlendaze::platform
