/*
 * Compares, counts and cuts out pixels for picture tests. Equality is defined by RgbDifference
 * finding nothing to report, so the yes-or-no check and the failure text cannot disagree.
 * Comparison and counting both ignore A.
 */
#include "tests/support/pixels.h"

#include <vector>

namespace vorlendaze::testing {

namespace {

std::string Rgb(const TRGB32& p) {
  return std::to_string(p.R) + "," + std::to_string(p.G) + "," + std::to_string(p.B);
}

}  // namespace

bool SameRgb(const Bitmap32& a, const Bitmap32& b) { return RgbDifference(a, b).empty(); }

// Sizes are compared first, which keeps the pixel loops inside both pictures. The text names the
// first differing pixel, row by row from the top, as x,y.
std::string RgbDifference(const Bitmap32& got, const Bitmap32& want) {
  if (got.Width() != want.Width() || got.Height() != want.Height())
    return "size " + std::to_string(got.Width()) + "x" + std::to_string(got.Height()) + ", want " +
           std::to_string(want.Width()) + "x" + std::to_string(want.Height());
  for (std::int32_t y = 0; y < want.Height(); ++y)
    for (std::int32_t x = 0; x < want.Width(); ++x) {
      const TRGB32 g = got.Row(y)[x], w = want.Row(y)[x];
      if (g.R != w.R || g.G != w.G || g.B != w.B)
        return std::to_string(x) + "," + std::to_string(y) + ": got " + Rgb(g) + ", want " + Rgb(w);
    }
  return "";
}

std::size_t DistinctColours(const Bitmap32& bitmap) {
  // One flag for each 24-bit colour, 2 MiB when packed as bits, whatever the picture's size.
  std::vector<bool> seen(std::size_t{1} << 24);
  std::size_t count = 0;
  for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
    const TRGB32 p = bitmap.Pixels()[i];
    const std::size_t colour = std::size_t(p.R) << 16 | std::size_t(p.G) << 8 | p.B;
    if (!seen[colour]) {
      seen[colour] = true;
      ++count;
    }
  }
  return count;
}

// The rectangle is not clipped, so it must lie wholly inside the source picture.
Bitmap32 Crop(const Bitmap32& from, std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
  Bitmap32 part;
  part.SetSize(width, height);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) (*part.ScanLine(y))[x] = from.Row(top + y)[left + x];
  return part;
}

}  // namespace vorlendaze::testing
