// The picture file: tells BMP, PNG and JPEG apart by content, not name; gives the upright size;
// refuses other content and what is not a regular file; and its identity tells an unchanged
// file from a rewritten one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "image/picture_file.h"
#include "tests/image/picture_fixtures.h"
#include "tests/support/pixels.h"
#include "tests/support/test_files.h"

namespace vorlendaze::image {
namespace {

using testing::ReadBytes;
using testing::TestPictures;
using testing::WriteBytes;

// The names contradict the content: a BMP and a PNG are called .jpg and a JPEG is called .png, so
// a choice made by extension would send each to the wrong decoder.
TEST(PictureFile, ToldByContentNotName) {
  vorlendaze::testing::TempFolder folder;
  vorlendaze::testing::WriteBmp24(folder.Path() / "bmp.jpg", vorlendaze::testing::Pattern(5, 3));
  WriteBytes(folder.Path() / "png.jpg", ReadBytes(TestPictures() / "ct2-8bit.png"));
  WriteBytes(folder.Path() / "jpeg.png", ReadBytes(TestPictures() / "orientation6-mm.jpg"));
  struct Case {
    const char* name;
    PictureKind kind;
    std::int32_t width, height;
  };
  // The JPEG is expected at 61 × 38, its upright size. Orientation 6 is a quarter turn, so its
  // stored width and height are the other way round.
  for (const Case& c : {Case{"bmp.jpg", PictureKind::kBmp, 5, 3}, Case{"png.jpg", PictureKind::kPng, 37, 23},
                        Case{"jpeg.png", PictureKind::kJpeg, 61, 38}}) {
    SCOPED_TRACE(c.name);
    PictureFile file;
    std::string reason;
    ASSERT_TRUE(file.Open(folder.Path() / c.name, reason)) << reason;
    EXPECT_EQ(file.Kind(), c.kind);
    EXPECT_EQ(file.Width(), c.width);
    EXPECT_EQ(file.Height(), c.height);
    Bitmap32 whole, part;
    ASSERT_TRUE(file.DecodeAll(whole, reason)) << reason;
    // A part's right and bottom lie just outside it: {1, 1, 4, 3} is 4 - 1 = 3 wide and 3 - 1 = 2
    // high, hence the crop of 3 × 2. It fits even the 5 × 3 BMP.
    ASSERT_TRUE(file.Decode({1, 1, 4, 3}, part, reason)) << reason;
    EXPECT_SAME_RGB(part, vorlendaze::testing::Crop(whole, 1, 1, 3, 2));
  }
  Bitmap32 bmp;
  std::string reason;
  // The loop compares a decode only with another decode of the same file; this one compares it
  // with the pixels that were written.
  ASSERT_TRUE(LoadPictureFile(folder.Path() / "bmp.jpg", bmp, reason));
  EXPECT_SAME_RGB(bmp, vorlendaze::testing::Pattern(5, 3));
}

TEST(PictureFile, RefusesOtherContent) {
  vorlendaze::testing::TempFolder folder;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string reason;
  };
  // The last three cases hold little more than a signature. That already settles the kind, so the
  // reason must come from that format's decoder and not from the check of the content.
  const std::vector<Case> cases = {
      {"gif.png", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, "not a BMP, PNG or JPEG file"},
      {"empty.jpg", {}, "not a BMP, PNG or JPEG file"},
      {"soi-only.jpg", {0xFF, 0xD8, 0xFF}, "truncated JPEG"},
      {"signature-only.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "truncated PNG"},
      {"bm-only.bmp", {'B', 'M'}, "truncated file header"},
  };
  for (const Case& c : cases) {
    WriteBytes(folder.Path() / c.name, c.bytes);
    Bitmap32 out;
    std::string reason;
    EXPECT_FALSE(LoadPictureFile(folder.Path() / c.name, out, reason)) << c.name;
    EXPECT_EQ(reason, c.reason) << c.name;
    EXPECT_TRUE(out.Empty());
  }
  Bitmap32 out;
  std::string reason;
  EXPECT_FALSE(LoadPictureFile(folder.Path(), out, reason));
  EXPECT_EQ(reason, "is a directory");
  EXPECT_FALSE(LoadPictureFile(folder.Path() / "none.jpg", out, reason));
  EXPECT_EQ(reason, "no such file");
}

TEST(PictureFile, IdentityTellsARewriteFromTheSameFile) {
  vorlendaze::testing::TempFolder folder;
  const auto path = folder.Path() / "photo.jpg";
  const auto jpeg = ReadBytes(TestPictures() / "baseline-420.jpg");
  WriteBytes(path, jpeg);
  PictureFile file;
  std::string reason;
  ASSERT_TRUE(file.Open(path, reason)) << reason;
  FileIdentity now;
  // Read from the path, apart from the open file, so equality shows that both ways give the same
  // identity.
  ASSERT_TRUE(ReadFileIdentity(path, now, reason));
  EXPECT_EQ(now, file.Identity());
  EXPECT_EQ(now.size, jpeg.size());

  // The same bytes written again: a new modification time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The size stays the same, so it cannot show the rewrite. The pause before it keeps the two
  // modification times apart.
  WriteBytes(path, jpeg);
  ASSERT_TRUE(ReadFileIdentity(path, now, reason));
  EXPECT_NE(now, file.Identity());

  // Another file renamed into its place: another inode.
  PictureFile second;
  // Opened after the rewrite, so only the rename can make its identity differ. Both files exist
  // when new.jpg is written, so they cannot share an inode.
  ASSERT_TRUE(second.Open(path, reason));
  WriteBytes(folder.Path() / "new.jpg", jpeg);
  std::filesystem::rename(folder.Path() / "new.jpg", path);
  ASSERT_TRUE(ReadFileIdentity(path, now, reason));
  EXPECT_NE(now.inode, second.Identity().inode);
  EXPECT_FALSE(ReadFileIdentity(folder.Path() / "gone.jpg", now, reason));
  EXPECT_EQ(reason, "no such file");
}

}  // namespace
}  // namespace vorlendaze::image
