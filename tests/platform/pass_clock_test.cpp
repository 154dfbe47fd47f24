#include "platform/pass_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorlendaze::platform {
namespace {

struct ClockCase {
  const char* what;
  PassClock::LateFrame late;
  std::vector<std::uint64_t> handed_over;  // when each frame was handed to the desktop
  std::vector<std::uint64_t> due;          // when each is due on screen
};

// A pass of 10: frames on time follow each other by a whole pass, whenever within it they were
// handed over; a late one starts the count afresh, from now or a pass from now.
const ClockCase kCases[] = {
    {"on time, at once", PassClock::LateFrame::ShownAtOnce, {100, 104, 118, 129}, {100, 110, 120, 130}},
    {"on time, a pass later", PassClock::LateFrame::ShownAPassLater, {100, 104, 118, 129}, {110, 120, 130, 140}},
    {"late shows at once", PassClock::LateFrame::ShownAtOnce, {100, 135, 140}, {100, 135, 145}},
    {"late shows a pass later", PassClock::LateFrame::ShownAPassLater, {100, 135, 140}, {110, 145, 155}},
    {"handed over as the pass before ends is on time", PassClock::LateFrame::ShownAtOnce, {100, 110, 121}, {100, 110, 121}},
};

TEST(PassClock, FramesFollowByAPassAndALateOneStartsAfresh) {
  for (const ClockCase& c : kCases) {
    SCOPED_TRACE(c.what);
    PassClock clock(c.late);
    EXPECT_EQ(clock.Due(), 0u);
    std::vector<std::uint64_t> due;
    for (const std::uint64_t now : c.handed_over) due.push_back(clock.FrameHandedOver(now, 10));
    EXPECT_EQ(due, c.due);
    EXPECT_EQ(clock.Due(), c.due.back());
  }
}

TEST(PassClock, CountsOnFromWhenTheDesktopSaysAFrameWasShown) {
  PassClock clock(PassClock::LateFrame::ShownAtOnce);
  clock.FrameHandedOver(100, 10);
  clock.ShownAt(107);
  EXPECT_EQ(clock.FrameHandedOver(109, 10), 117u);
}

}  // namespace
}  // namespace vorlendaze::platform
