// The on-idle watcher's decisions on the headless idle source's virtual clock: when the saver
// is started, that it never runs twice, and how inhibitors hold it back.
#include "programs/linux/idle/idle_watcher.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_idle_source.h"

namespace vorlendaze::idle {
namespace {

using namespace std::chrono_literals;
using platform::headless::HeadlessIdleSource;

// A saver that runs until the test ends it.
class CountingLauncher : public SaverLauncher {
 public:
  bool Start() override {
    ++starts;
    running = true;
    return true;
  }
  bool Running() const override { return running; }
  int starts = 0;
  bool running = false;
};

class IdleWatcherTest : public ::testing::Test {
 protected:
  // Moves the virtual clock on in steps of 100 ms, as the watcher's loop would look.
  void Pass(std::chrono::milliseconds time) {
    for (auto done = 0ms; done < time; done += 100ms) {
      source.AdvanceBy(100ms);
      Look();
    }
  }
  void Look() {
    ASSERT_TRUE(source.Dispatch(watcher));
    watcher.Tick(source.Now());
  }
  // The user presses a key: the saver, if it runs, ends on it.
  void Key() {
    source.Input();
    launcher.running = false;
    Look();
  }

  HeadlessIdleSource source{3s};
  CountingLauncher launcher;
  IdleWatcher watcher{launcher, 3s};
};

TEST_F(IdleWatcherTest, StartsAfterTheIdleTimeAndAgainAfterTheNextOne) {
  Pass(2900ms);
  EXPECT_EQ(launcher.starts, 0);
  Pass(100ms);
  EXPECT_EQ(launcher.starts, 1);
  Key();
  Pass(2900ms);
  EXPECT_EQ(launcher.starts, 1) << "started again before the idle time had passed after the key";
  Pass(100ms);
  EXPECT_EQ(launcher.starts, 2);
}

TEST_F(IdleWatcherTest, InputBeforeTheIdleTimeStartsTheCountAgain) {
  Pass(2500ms);
  source.Input();
  Look();
  Pass(2900ms);
  EXPECT_EQ(launcher.starts, 0);
  Pass(100ms);
  EXPECT_EQ(launcher.starts, 1);
}

TEST_F(IdleWatcherTest, NeverStartsASecondWhileOneRuns) {
  Pass(3s);
  ASSERT_EQ(launcher.starts, 1);
  // A desktop that reports idle again (a queued notification, a timer that fires twice).
  watcher.Idled();
  watcher.Resumed();
  watcher.Idled();
  Pass(10s);
  EXPECT_EQ(launcher.starts, 1);
}

TEST_F(IdleWatcherTest, ASaverThatEndsWithoutInputIsNotStartedAgainUntilTheUserWasBack) {
  Pass(3s);
  ASSERT_EQ(launcher.starts, 1);
  launcher.running = false;  // it failed, or was ended from outside
  Pass(20s);
  EXPECT_EQ(launcher.starts, 1);
  Key();
  Pass(3s);
  EXPECT_EQ(launcher.starts, 2);
}

TEST_F(IdleWatcherTest, AnInhibitorTheDesktopAppliesHoldsItBackAndTheCountStartsAtItsRelease) {
  source.HoldInhibitor(true);
  Pass(8s);
  EXPECT_EQ(launcher.starts, 0);
  source.HoldInhibitor(false);
  Pass(2900ms);
  EXPECT_EQ(launcher.starts, 0);
  Pass(100ms);
  EXPECT_EQ(launcher.starts, 1);
}

TEST_F(IdleWatcherTest, AnInhibitorTheWatcherHoldsBackTheStartAndTheCountStartsAtItsRelease) {
  Pass(1s);
  watcher.SetInhibited(true, source.Now());
  Pass(8s);
  EXPECT_EQ(launcher.starts, 0) << "started while inhibited";
  EXPECT_TRUE(watcher.Idle());
  watcher.SetInhibited(false, source.Now());
  ASSERT_TRUE(watcher.Due());
  EXPECT_EQ(*watcher.Due(), source.Now() + 3s);
  Pass(2900ms);
  EXPECT_EQ(launcher.starts, 0) << "started before the idle time had passed after the release";
  Pass(100ms);
  EXPECT_EQ(launcher.starts, 1);
}

TEST_F(IdleWatcherTest, InputAfterTheReleaseWaitsForTheDesktopsNextIdle) {
  watcher.SetInhibited(true, source.Now());
  Pass(4s);
  watcher.SetInhibited(false, source.Now());
  Pass(1s);
  source.Input();
  Look();
  EXPECT_FALSE(watcher.Due());
  Pass(2900ms);
  EXPECT_EQ(launcher.starts, 0);
  Pass(100ms);
  EXPECT_EQ(launcher.starts, 1);
}

TEST_F(IdleWatcherTest, AnInhibitorTakenWhileTheSaverRunsLeavesIt) {
  Pass(3s);
  ASSERT_EQ(launcher.starts, 1);
  watcher.SetInhibited(true, source.Now());
  EXPECT_TRUE(launcher.running);
  Key();
  Pass(10s);
  EXPECT_EQ(launcher.starts, 1);
}

TEST(HeadlessIdleSource, SaysWhenTheDesktopIsGone) {
  HeadlessIdleSource source(1s);
  CountingLauncher launcher;
  IdleWatcher watcher(launcher, 1s);
  EXPECT_TRUE(source.Dispatch(watcher));
  source.End();
  EXPECT_FALSE(source.Dispatch(watcher));
}

}  // namespace
}  // namespace vorlendaze::idle
