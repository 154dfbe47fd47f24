// The outputs in screen coordinates: the primary at (0, 0), the others where the compositor's
// layout puts them, in pixels.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wayland/wayland_layout.h"

namespace vorlendaze::platform::wayland {
namespace {

// Checks ScreenLayout against a table: each case gives outputs with the compositor's logical
// rectangle and the size in pixels, and the pixel rectangles that must come out in the same order.
// The first output is the primary.
struct Case {
  const char* what;
  std::vector<OutputPlace> outputs;
  std::vector<Rect> expected;
};

TEST(ScreenLayout, PrimaryAtTheOriginOthersInPixels) {
  // With both at scale 2, the second output's logical x of 960 becomes 1920. With mixed scales the
  // second has 960 logical units for 1920 pixels, so its x of 1920 doubles to 3840: that leaves a
  // gap after the primary, where the reverse would be an overlap.
  const Case cases[] = {
      {"one output", {{{0, 0, 1920, 1080}, {1920, 1080}, 60}}, {{0, 0, 1920, 1080}}},
      {"side by side", {{{0, 0, 1920, 1080}, {1920, 1080}, 60}, {{1920, 0, 3200, 800}, {1280, 800}, 60}},
       {{0, 0, 1920, 1080}, {1920, 0, 3200, 800}}},
      {"the primary on the right: the other at negative coordinates",
       {{{1280, 0, 3200, 1080}, {1920, 1080}, 60}, {{0, 0, 1280, 800}, {1280, 800}, 60}},
       {{0, 0, 1920, 1080}, {-1280, 0, 0, 800}}},
      {"both at scale 2", {{{0, 0, 960, 540}, {1920, 1080}, 60}, {{960, 0, 1920, 540}, {1920, 1080}, 60}},
       {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}},
      {"mixed scales: apart, never over each other",
       {{{0, 0, 1920, 1080}, {1920, 1080}, 60}, {{1920, 0, 2880, 540}, {1920, 1080}, 60}},
       {{0, 0, 1920, 1080}, {3840, 0, 5760, 1080}}},
      {"scale 1.2, rounded down by the compositor",
       {{{0, 0, 1599, 899}, {1920, 1080}, 60}, {{1599, 0, 3519, 1080}, {1920, 1080}, 60}},
       {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}},
      {"mirrored: the same place", {{{0, 0, 1920, 1080}, {1920, 1080}, 60}, {{0, 0, 1920, 1080}, {1920, 1080}, 60}},
       {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}},
  };
  for (const Case& c : cases) {
    const std::vector<Monitor> monitors = ScreenLayout(c.outputs);
    // The loop indexes expected by monitor, so a difference in count has to end the test here.
    ASSERT_EQ(monitors.size(), c.expected.size()) << c.what;
    for (std::size_t i = 0; i < monitors.size(); ++i) {
      EXPECT_EQ(monitors[i].bounds, c.expected[i]) << c.what << ", display " << i;
      EXPECT_EQ(monitors[i].primary, i == 0) << c.what;
    }
  }
  // No outputs is valid input and gives no monitors.
  EXPECT_TRUE(ScreenLayout({}).empty());
}

}  // namespace
}  // namespace vorlendaze::platform::wayland
