// The hue step and one literal pass.
#include "engine/hue_cycle.h"

#include <gtest/gtest.h>

#include <tuple>

namespace vorlendaze {
namespace {

// Hues up to 350 gain 5, while from 351 on 350 comes off: 351 gives 1 and 360 gives 10, so the
// result never passes 355.
TEST(HueStep, WrapsByTenAcrossTheTop) {
  const std::pair<int, int> cases[] = {{0, 5}, {350, 355}, {351, 1}, {355, 5}, {360, 10}, {210, 215}};
  for (auto [in, out] : cases) EXPECT_EQ(HueStep(in), out) << in;
}

TEST(HuePixelLiteral, OnePass) {
  struct Case { int r, g, b, r2, g2, b2; };
  // Red has hue 0, stepped to 5, so green becomes 255 * 5 / 60 = 21. The third case rounds to hue
  // 360, stepped to 10: 42.5 goes to the even 42. Grey has no saturation to turn.
  const Case cases[] = {
      {255, 0, 0, 255, 21, 0},
      {200, 100, 50, 200, 113, 50},
      {255, 0, 1, 255, 42, 0},
      {10, 20, 30, 10, 18, 30},
      {128, 128, 128, 128, 128, 128},
  };
  for (const auto& c : cases) {
    TRGB32 px{std::uint8_t(c.b), std::uint8_t(c.g), std::uint8_t(c.r), 0xA5};
    HuePixelLiteral(px);
    EXPECT_EQ(std::tuple(int(px.R), int(px.G), int(px.B), int(px.A)),
              std::tuple(c.r2, c.g2, c.b2, 0xA5));
  }
}

TEST(PassCadence, EverySeventyFirstPassRereads) {
  PassCadence cadence;
  // 213 is three rounds of 71, so the count must also start again after a reread.
  for (int pass = 1; pass <= 213; ++pass) {
    EXPECT_EQ(cadence.NextPassRereads(), pass % 71 == 0) << pass;
  }
}

}  // namespace
}  // namespace vorlendaze
