#include <gtest/gtest.h>

#include "tests/win32/recording_events.h"

namespace vorlendaze::platform::win32 {
namespace {

using Strings = std::vector<std::string>;

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

// The sentinel square of a pointer started at (115, 115): columns and rows 100 to 129.
class Win32TrackingTest : public Win32WindowTest {
 protected:
  void SetUp() override {
    SetCursorPos(600, 400);  // away from the square
    window = ShowMainWindow();
    region = backend.CreateTrackingRegion(window, Rect{100, 100, 130, 130});
    Settle();
    events.Clear();
  }
  void Move(int x, int y) { PostMessageW(Hwnd(window), WM_MOUSEMOVE, 0, At(x, y)); }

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
    backend.PumpEvents(std::nullopt);
    EXPECT_EQ(events.heard, step.heard) << "pointer at " << step.x << ", " << step.y;
    events.Clear();
  }
}

TEST_F(Win32TrackingTest, PointerLeavingTheWholeWindowLeavesTheRegion) {
  Move(110, 110);
  backend.PumpEvents(std::nullopt);
  PostMessageW(Hwnd(window), WM_MOUSELEAVE, 0, 0);
  backend.PumpEvents(std::nullopt);
  EXPECT_EQ(events.heard,
            (Strings{"entered " + std::to_string(region), "left " + std::to_string(region)}));
}

TEST_F(Win32TrackingTest, RegionMovedOverAStillPointerIsEntered) {
  SetCursorPos(600, 400);
  Settle();
  events.Clear();
  backend.MoveTrackingRegion(region, Rect{585, 385, 615, 415});
  backend.PumpEvents(std::nullopt);
  EXPECT_EQ(events.heard, Strings{"entered " + std::to_string(region)});
}

TEST_F(Win32WindowTest, WindowAppearingUnderThePointerCountsItInside) {
  SetCursorPos(321, 123);
  WindowParams params;
  params.bounds = Rect{0, 0, 640, 480};
  params.events = &events;
  const WindowId window = backend.CreateWindow(params);
  const RegionId region = backend.CreateTrackingRegion(window, Rect{306, 108, 336, 138});
  backend.ShowWindow(window, true);
  Settle();
  EXPECT_EQ(events.heard, (Strings{"activated", "entered " + std::to_string(region)}));
}

}  // namespace
}  // namespace vorlendaze::platform::win32
