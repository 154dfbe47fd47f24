// Drawing a frame into a buffer more than once before it is presented (the toolkit draws ahead,
// then what changed during the wait): what the buffer lacked is drawn the first time only.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "toolkit/window_paint.h"

namespace vorlendaze::testing {
namespace {

using platform::Rect;
using toolkit::DrawnFrame;
using toolkit::PaintFrameMore;

constexpr TRGB32 kWhite{255, 255, 255, 0};
constexpr TRGB32 kMark{1, 2, 3, 0};

TEST(PaintFrameMore, WhatTheBufferLackedIsDrawnOnceTheSameBufferDrawnAgain) {
  std::vector<TRGB32> pixels(8 * 6, kMark), other(8 * 6, kMark);
  const platform::Surface surface{pixels.data(), 8, 6, 8};
  const auto place = [](const toolkit::TControl&) { return platform::Point{}; };
  std::optional<DrawnFrame> drawn;

  // A new buffer lacks all of it: the changed part and the rest are drawn.
  PaintFrameMore({surface, Rect{0, 0, 8, 6}}, Rect{1, 1, 3, 3}, kWhite, {}, place, drawn);
  ASSERT_TRUE(drawn.has_value());
  EXPECT_EQ(drawn->area, (Rect{1, 1, 3, 3}));
  EXPECT_EQ(pixels[5 * 8 + 7].R, 255) << "what the new buffer lacked, outside the changed part";

  // The same buffer, asked for again before it is presented, still says it lacks all of it: only
  // the newly changed part is drawn, and the part to present grows by it.
  pixels[5 * 8 + 7] = kMark;
  PaintFrameMore({surface, Rect{0, 0, 8, 6}}, Rect{4, 2, 6, 4}, kWhite, {}, place, drawn);
  EXPECT_EQ(drawn->area, (Rect{1, 1, 6, 4}));
  EXPECT_EQ(pixels[3 * 8 + 5].R, 255) << "the newly changed part";
  EXPECT_EQ(pixels[5 * 8 + 7].R, kMark.R) << "what it lacked, drawn again";

  // Another buffer (the window's size changed meanwhile): what it lacks is drawn.
  PaintFrameMore({platform::Surface{other.data(), 8, 6, 8}, Rect{0, 0, 8, 6}}, Rect{4, 2, 6, 4}, kWhite, {}, place,
                 drawn);
  EXPECT_EQ(other[5 * 8 + 7].R, 255) << "what another buffer lacks";
}

}  // namespace
}  // namespace vorlendaze::testing
