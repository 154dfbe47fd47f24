#include <gtest/gtest.h>

#include "tests/win32/pointer.h"
#include "tests/win32/win32_window_fixture.h"

namespace vorlendaze::platform::win32 {
namespace {

using Strings = std::vector<std::string>;

// The sentinel square of a pointer started at (115, 115): columns and rows 100 to 129, in a
// window over the whole desktop, the pointer moved by the desktop itself.
class Win32TrackingTest : public Win32WindowTest {
 protected:
  void SetUp() override {
    PutPointer(600, 400);  // away from the square
    window = ShowMainWindow();
    region = backend.CreateTrackingRegion(window, Rect{100, 100, 130, 130});
    Settle();
    events.Clear();
  }
  void Move(int x, int y) {
    PutPointer(x, y);
    Settle();
  }

  WindowId window = 0;
  RegionId region = 0;
};

TEST_F(Win32TrackingTest, EnteredOnTheFirstMoveInsideLeftOnTheFirstMoveOutside) {
  const std::string entered = "entered " + std::to_string(region);
  const std::string left = "left " + std::to_string(region);
  struct Step {
    int x, y;
    std::vector<std::string> heard;
  };
  const Step steps[] = {
      {99, 115, {}},         {100, 100, {entered}}, {129, 129, {}}, {115, 115, {}},
      {130, 115, {left}},    {500, 500, {}},        {115, 99, {}},  {115, 129, {entered}},
      {115, 130, {left}},
  };
  for (const Step& step : steps) {
    Move(step.x, step.y);
    EXPECT_EQ(events.heard, step.heard) << "pointer at " << step.x << ", " << step.y;
    events.Clear();
  }
}

// A window that is not maximized: the pointer leaves the region by leaving the window, so
// the window hears no move outside the region, only that the pointer is gone.
TEST_F(Win32WindowTest, PointerLeavingTheWholeWindowLeavesTheRegion) {
  PutPointer(900, 700);
  const WindowId window = MakeWindow();
  const RegionId region = backend.CreateTrackingRegion(window, Rect{0, 0, 640, 480});
  backend.ShowWindow(window, false);
  Settle();
  events.Clear();
  PutPointer(110, 110);
  Settle();
  PutPointer(900, 700);
  Settle();
  EXPECT_EQ(events.Pointer(), (Strings{"entered " + std::to_string(region), "left " + std::to_string(region)}));
}

TEST_F(Win32TrackingTest, RegionMovedOverAStillPointerIsEntered) {
  backend.MoveTrackingRegion(region, Rect{585, 385, 615, 415});
  backend.PumpEvents(std::nullopt);
  EXPECT_EQ(events.heard, Strings{"entered " + std::to_string(region)});
}

TEST_F(Win32WindowTest, WindowAppearingUnderThePointerCountsItInside) {
  PutPointer(321, 123);
  const WindowId window = MakeWindow();
  const RegionId region = backend.CreateTrackingRegion(window, Rect{306, 108, 336, 138});
  backend.ShowWindow(window, true);
  Settle();
  EXPECT_EQ(events.heard, (Strings{"activated", "entered " + std::to_string(region)}));
}

}  // namespace
}  // namespace vorlendaze::platform::win32
