// The surface's size in the output's pixels, and how that is told to the compositor.
#include <gtest/gtest.h>

#include "platform/wayland/wayland_scale.h"

namespace vorlendaze::platform::wayland {
namespace {

// One row of the table: the arguments handed to PlaceOnOutput and the Placement that must come
// back. Rows are filled by position, so the order of the fields matters.
struct Case {
  const char* what;
  Size logical;
  // The size in pixels, already turned for a rotated output, then the integer scale; nullopt while
  // no output is known.
  std::optional<OutputMetrics> output;
  // The scale in 120ths, 0 when none is offered: 180 is 1.5, so 1281 x 721 gives 1921.5 x 1081.5,
  // expected as 1922 x 1082.
  std::int32_t preferred_120;
  bool viewporter;
  // Pixels, buffer scale, viewport, logical size. Each row with a viewport expects a buffer scale
  // of 1.
  Placement expected;
  // Lets the logical size grow to reach the output's edge: at scale 1.2, 1599 covers only 1918.8
  // of 1920 pixels, so 1600 is expected.
  bool may_grow = false;
};

TEST(Placement, OnePicturePixelToOneOutputPixel) {
  const Case cases[] = {
      {"unscaled", {1920, 1080}, OutputMetrics{{1920, 1080}, 1}, 0, true, {{1920, 1080}, 1, false, {1920, 1080}}},
      {"no output known", {1920, 1080}, std::nullopt, 0, false, {{1920, 1080}, 1, false, {1920, 1080}}},
      {"integer scale: buffer scale", {960, 540}, OutputMetrics{{1920, 1080}, 2}, 0, true, {{1920, 1080}, 2, false, {960, 540}}},
      {"integer scale, no viewporter", {960, 540}, OutputMetrics{{1920, 1080}, 2}, 0, false, {{1920, 1080}, 2, false, {960, 540}}},
      {"fractional scale offered", {1280, 720}, OutputMetrics{{1920, 1080}, 2}, 180, true, {{1920, 1080}, 1, true, {1280, 720}}},
      {"fractional, rounded half away from zero", {1281, 721}, std::nullopt, 180, true, {{1922, 1082}, 1, true, {1281, 721}}},
      {"fractional scale without viewporter: integer", {1280, 720}, OutputMetrics{{1920, 1080}, 2}, 180, false, {{2560, 1440}, 2, false, {1280, 720}}},
      {"rounded-up scale, no fractional protocol: the mode", {1280, 720}, OutputMetrics{{1920, 1080}, 2}, 0, true, {{1920, 1080}, 1, true, {1280, 720}}},
      {"scale 1.2 rounded down to 1599 x 899 (wlroots): a layer surface reaches the last pixel, one to one",
       {1599, 899}, OutputMetrics{{1920, 1080}, 2}, 0, true, {{1920, 1080}, 1, true, {1600, 900}}, true},
      {"scale 1.3 rounded down to 1476 x 830: reaches the last pixel", {1476, 830}, OutputMetrics{{1920, 1080}, 2}, 0,
       true, {{1920, 1080}, 1, true, {1477, 831}}, true},
      {"scale 1.2 on a toplevel: the configured size is kept", {1599, 899}, OutputMetrics{{1920, 1080}, 2}, 0, true,
       {{1920, 1080}, 1, true, {1599, 899}}, false},
      {"rounded-up scale without viewporter", {1280, 720}, OutputMetrics{{1920, 1080}, 2}, 0, false, {{2560, 1440}, 2, false, {1280, 720}}},
      {"turned output", {540, 960}, OutputMetrics{{1080, 1920}, 2}, 0, true, {{1080, 1920}, 2, false, {540, 960}}},
      {"size left to us: the output's", {0, 0}, OutputMetrics{{2560, 1440}, 2}, 0, true, {{2560, 1440}, 2, false, {1280, 720}}},
      {"not configured, no output", {0, 0}, std::nullopt, 0, true, {{0, 0}, 1, false, {0, 0}}},
  };
  for (const Case& c : cases) {
    const Placement got = PlaceOnOutput(c.logical, c.output, c.preferred_120, c.viewporter, c.may_grow);
    // EXPECT rather than ASSERT, so one wrong field hides neither the others nor later rows; the
    // label tells which row failed.
    EXPECT_EQ(got.pixels, c.expected.pixels) << c.what;
    EXPECT_EQ(got.buffer_scale, c.expected.buffer_scale) << c.what;
    EXPECT_EQ(got.viewport, c.expected.viewport) << c.what;
    // Not always the size passed in: 0 x 0 on a 2560 x 1440 output at scale 2 becomes 1280 x 720.
    EXPECT_EQ(got.logical, c.expected.logical) << c.what;
  }
}

}  // namespace
}  // namespace vorlendaze::platform::wayland
