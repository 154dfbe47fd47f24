#include <gtest/gtest.h>

#include "tests/toolkit/toolkit_fixture.h"

namespace vorlendaze::testing {
namespace {

using WindowFunctions = ToolkitTest;

// A desktop that does not know where the pointer is says so, and the position given stands far
// off every display, where the backend knows to place a region around the pointer's first
// sighting instead.
TEST_F(WindowFunctions, GetCursorPosSaysWhenTheDesktopDoesNotKnowThePointer) {
  desktop.MovePointer({700, 400});
  toolkit::TPoint P{};
  EXPECT_TRUE(toolkit::GetCursorPos(P));
  EXPECT_EQ(std::pair(P.X, P.Y), std::pair(700, 400));
  desktop.pointer_known = false;
  EXPECT_FALSE(toolkit::GetCursorPos(P));
  EXPECT_EQ(std::pair(P.X, P.Y), std::pair(platform::kPointerNotSeen.x, platform::kPointerNotSeen.y));
}

}  // namespace
}  // namespace vorlendaze::testing
