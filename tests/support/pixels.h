// Comparing and counting the colours of 32-bit bitmaps (A aside: the hue pass never writes it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/pixels.h"

namespace vorlendaze::testing {

// Same size, and the same R, G, B at every pixel.
bool SameRgb(const Bitmap32& a, const Bitmap32& b);

// The first place where they differ, as "x,y: got R,G,B, want R,G,B" (or the two sizes);
// empty when SameRgb.
std::string RgbDifference(const Bitmap32& got, const Bitmap32& want);

// The bitmap's distinct colours (R, G, B), as the fast pass numbers them.
std::size_t DistinctColours(const Bitmap32& bitmap);

// The part of `from` with its top-left at (left, top), width × height pixels.
Bitmap32 Crop(const Bitmap32& from, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height);

}  // namespace vorlendaze::testing

// GoogleTest's form: a failure names the first differing pixel.
#define EXPECT_SAME_RGB(got, want) EXPECT_EQ(::vorlendaze::testing::RgbDifference((got), (want)), "")
#define ASSERT_SAME_RGB(got, want) ASSERT_EQ(::vorlendaze::testing::RgbDifference((got), (want)), "")
