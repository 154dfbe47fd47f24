// Reading a picture's file again: a picture of the same size is decoded into the memory the
// picture held, edits and all overwritten (where the system takes freed memory back at once,
// fresh memory costs a page fault per 4 KiB: tens of milliseconds a re-read for a full-screen
// picture); a picture of another size gets memory of its own size.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "toolkit/graphics.h"
#include "tests/support/test_files.h"
#include "tests/toolkit/toolkit_fixture.h"

namespace vorlendaze::testing {
namespace {

bool SameRgb(const Bitmap32& a, const Bitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (std::size_t i = 0; i < a.PixelCount(); ++i) {
    const TRGB32 p = a.Pixels()[i], q = b.Pixels()[i];
    if (p.R != q.R || p.G != q.G || p.B != q.B) return false;
  }
  return true;
}

class Picture : public ToolkitTest {
 protected:
  TempFolder folder;
  std::filesystem::path file = folder.Path() / "Screensaver.bmp";
};

TEST_F(Picture, ReadingAgainDecodesIntoTheMemoryItHeld) {
  WriteBmp24(file, Pattern(40, 30));
  toolkit::TPicture picture;
  ASSERT_TRUE(picture.LoadFromFile(file.string()));
  const TRGB32* held = std::as_const(*picture.Bitmap()).Pixels().Pixels();
  (*picture.Bitmap()->ScanLine(0))[0] = TRGB32{1, 2, 3, 0};  // edited, as the hue cycle does

  ASSERT_TRUE(picture.LoadFromFile(file.string()));
  // Memory given back by now would be what the next allocation of this size is handed.
  const std::vector<TRGB32> squatter(40 * 30);
  const toolkit::TBitmap& reread = std::as_const(*picture.Bitmap());
  EXPECT_EQ(reread.Pixels().Pixels(), held) << "the re-read took new memory";
  EXPECT_TRUE(SameRgb(reread.Pixels(), Pattern(40, 30)));

  WriteBmp24(file, Pattern(50, 20));
  ASSERT_TRUE(picture.LoadFromFile(file.string()));
  EXPECT_TRUE(SameRgb(std::as_const(*picture.Bitmap()).Pixels(), Pattern(50, 20)));
}

}  // namespace
}  // namespace vorlendaze::testing
