// Passes follow the display: one pass per shown frame, at most 60 a second, each pass up for the
// same whole number of refreshes; the close triggers still end the loop within a frame; and the
// pixels are the same as without pacing. All on the headless desktop's virtual frame clock.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "engine/hue_cycle.h"
#include "tests/saver/saver_run.h"

namespace vorlendaze::testing {
namespace {

using platform::headless::HeadlessBackend;

class Pacing : public SaverRun {
 protected:
  Pacing() { WritePicture(picture); }

  // A fresh desktop like the fixture's, with a frame clock (0: none), handed to the application.
  HeadlessBackend& Fresh(double refresh_hz) {
    HeadlessBackend& fresh = FreshBackend();
    fresh.program_path = program_path;
    fresh.MovePointer({700, 400});
    fresh.refresh_hz = refresh_hz;
    return fresh;
  }
  // Runs show mode on the backend handed over last.
  static int RunShowMode(HeadlessBackend&) { return RunVorlendaze({}); }
};

// Over two seconds: never more passes than frames shown, each pass up for the fewest whole
// refreshes that keep the rate at 60 a second or below, so the rate is the display's divided.
TEST_F(Pacing, OnePassPerShownFrameAtMost60ASecond) {
  struct Case {
    double hz;
    std::uint64_t refreshes_per_pass;
  };
  for (const Case c : {Case{60, 1}, Case{59.94, 1}, Case{50, 1}, Case{75, 2}, Case{120, 2}, Case{144, 3},
                       Case{240, 4}}) {
    HeadlessBackend& d = Fresh(c.hz);
    d.AtTime(2000, [](HeadlessBackend& d) { d.PressKey(1); });
    EXPECT_EQ(RunShowMode(d), 0);
    const auto& w = d.Windows().at(0);
    const std::string what = std::to_string(c.hz) + " Hz";
    EXPECT_LE(w.presents, w.frames_shown + 1) << what;
    EXPECT_EQ(w.fewest_refreshes_between, c.refreshes_per_pass) << what;
    EXPECT_EQ(w.most_refreshes_between, c.refreshes_per_pass) << what;
    // Two seconds of frames at the display's rate over the refreshes per pass, give or take one.
    const double frames = 2.0 * c.hz / double(c.refreshes_per_pass);
    EXPECT_GE(w.frames_shown, int(frames) - 1) << what;
    EXPECT_LE(w.frames_shown, int(frames) + 2) << what;
    EXPECT_LE(w.frames_shown, 2 * 60 + 2) << what;
    EXPECT_LE(d.NowMs(), 2000u + 1000u * c.refreshes_per_pass / std::uint64_t(c.hz) + 2) << what;
  }
}

// A key or the pointer leaving the square while the loop waits for the display ends it after
// the pass on screen, within that frame; the picture shows exactly the passes presented.
TEST_F(Pacing, CloseTriggerDuringTheWaitEndsTheLoopAfterThatPass) {
  struct Case {
    const char* trigger;
    HeadlessBackend::Action act;
  };
  const Case cases[] = {
      {"key", [](HeadlessBackend& d) { d.PressKey(' '); }},
      {"pointer", [](HeadlessBackend& d) { d.MovePointer({800, 400}); }},
      {"close request", [](HeadlessBackend& d) { d.RequestClose(); }},
  };
  for (const Case& c : cases) {
    HeadlessBackend& d = Fresh(60);
    int presents_then = 0;
    // 60 Hz refreshes at 0, 17, 34, 50, ...: at 508 ms the loop waits for the frame of 517.
    d.AtTime(508, [&](HeadlessBackend& d) {
      presents_then = d.Windows().at(0).presents;
      c.act(d);
    });
    EXPECT_EQ(RunShowMode(d), 0) << c.trigger;
    const auto& w = d.Windows().at(0);
    EXPECT_EQ(w.presents, presents_then) << c.trigger << ": no pass after the one waiting";
    EXPECT_GE(presents_then, 29) << c.trigger;
    EXPECT_LE(d.NowMs(), 508u + 17u) << c.trigger;
    EXPECT_SAME_RGB(ShownPicture(d), AfterPasses(w.presents)) << c.trigger;
    EXPECT_TRUE(d.TaskbarVisible()) << c.trigger;
  }
}

// Pacing changes when passes run, never what they compute: through a re-read, a paced run
// shows the same pixels after n passes as an unpaced one.
TEST_F(Pacing, PacedAndUnpacedRunsGiveTheSameStates) {
  for (const double hz : {60.0, 144.0}) {
    HeadlessBackend& paced = Fresh(hz);
    paced.AtTime(1600, [](HeadlessBackend& d) { d.PressKey(1); });
    EXPECT_EQ(RunShowMode(paced), 0);
    const int passes = paced.Windows().at(0).presents;
    ASSERT_GT(passes, 72) << hz << " Hz: past the re-read";
    const Bitmap32 paced_shown = ShownPicture(paced);

    HeadlessBackend& unpaced = Fresh(0);
    unpaced.AtPump(std::uint64_t(passes) + 1, [](HeadlessBackend& d) { d.PressKey(1); });
    EXPECT_EQ(RunShowMode(unpaced), 0);
    ASSERT_EQ(unpaced.Windows().at(0).presents, passes);
    EXPECT_SAME_RGB(paced_shown, ShownPicture(unpaced)) << std::to_string(hz) + " Hz against unpaced";
    EXPECT_SAME_RGB(paced_shown, AfterPasses(passes)) << std::to_string(hz) + " Hz against the literal loop";
  }
}

// On a desktop that hands buffers back in turn (Wayland's), each pass shows its own state
// whole, through a re-read, as on one whose buffer is always the window's; and every frame
// after the first is drawn while the last one is still on its way, so it is ready to be
// handed over the moment that one is shown.
TEST_F(Pacing, BuffersHandedBackShowTheSameStates) {
  for (const std::size_t buffers : {std::size_t{0}, std::size_t{2}, std::size_t{3}}) {
    HeadlessBackend& d = Fresh(60);
    d.handed_back_buffers = buffers;
    d.AtTime(1600, [](HeadlessBackend& d) { d.PressKey(1); });
    EXPECT_EQ(RunShowMode(d), 0);
    const auto& w = d.Windows().at(0);
    ASSERT_GT(w.presents, 72) << buffers << " buffers: past the re-read";
    EXPECT_GE(w.drawn_while_pending, w.presents - 1) << buffers << " buffers: frames drawn only once the last was shown";
    EXPECT_SAME_RGB(ShownPicture(d), AfterPasses(w.presents)) << buffers << " buffers";
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1919, 1079}, std::pair{kLeft, kTop - 1}, std::pair{kLeft - 1, kTop}}) {
      const TRGB32 p = w.frame.Row(y)[x];
      EXPECT_EQ(std::tuple(p.R, p.G, p.B), std::tuple(255, 255, 255)) << buffers << " buffers: " << x << "," << y;
    }
  }
}

// The timer still ends the saver on time while the loop waits for frames.
TEST_F(Pacing, TimerStillRunsWhileTheLoopWaits) {
  HeadlessBackend& d = Fresh(60);
  d.MovePointer({-500, 300});  // off the window: hiding it must not end it through the sentinel
  d.AtTime(1500, [](HeadlessBackend& d) { d.HideWindow(d.Windows().at(0).id); });
  EXPECT_EQ(RunShowMode(d), 0);
  EXPECT_GE(d.NowMs(), 2000u);
  EXPECT_LE(d.NowMs(), 2017u);
}

// Preview mode has no loop: its still picture is painted once, and only the one-second check
// ends it, on a paced display as on any other.
TEST_F(Pacing, PreviewPaintsOnceAndEndsByItsTimer) {
  HeadlessBackend& d = Fresh(60);
  const platform::NativeHandle host = d.AddHostWindow({0, 0, 200, 150});
  d.AtTime(2345, [host](HeadlessBackend& d) { d.SetHostVisible(host, false); });
  EXPECT_EQ(RunVorlendaze({"/p", std::to_string(host)}), 0);
  EXPECT_GE(d.NowMs(), 2345u);
  EXPECT_LE(d.NowMs(), 3345u);
  EXPECT_EQ(d.Windows().at(0).presents, 1);
  EXPECT_EQ(d.Windows().at(0).frames_shown, 1);
  EXPECT_TRUE(d.Errors().empty());
}

}  // namespace
}  // namespace vorlendaze::testing
