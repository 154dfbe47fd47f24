// LoadBmpFile: reading files, the file system's refusals, and the sample picture.
#include <filesystem>
#include <string>

#include "tests/image/bmp_file_fixture.h"

namespace vorlendaze::image::bmp {
namespace {

namespace fs = std::filesystem;
using BmpFile = testing::BmpFileTest;

TEST_F(BmpFile, ReadsAFile) {
  Bitmap32 bitmap;
  std::string reason;
  ASSERT_TRUE(LoadBmpFile(Write("one.bmp", OnePixel()), bitmap, reason)) << reason;
  ASSERT_EQ(bitmap.PixelCount(), 1u);
  EXPECT_EQ(bitmap.Pixels()[0].R, 0x10);
  EXPECT_EQ(bitmap.Pixels()[0].B, 0x30);
}

TEST_F(BmpFile, ReadsTheSamplePicture) {
  Bitmap32 bitmap;
  std::string reason;
  ASSERT_TRUE(LoadBmpFile(VORLENDAZE_SAMPLE_BMP, bitmap, reason)) << reason;
  EXPECT_GT(bitmap.Width(), 0);
  EXPECT_GT(bitmap.Height(), 0);
}

TEST_F(BmpFile, FileSystemRefusals) {
  EXPECT_EQ(Refusal(dir_ / "missing.bmp"), "no such file");
  EXPECT_EQ(Refusal(dir_ / "missing" / "x.bmp"), "no such file");
  EXPECT_EQ(Refusal(dir_), "is a directory");
  EXPECT_EQ(Refusal(Write("empty.bmp", {})), "empty file");
  EXPECT_EQ(Refusal(Write("text.bmp", {'h', 'e', 'l', 'l', 'o'})), "not a BMP file");
}

TEST_F(BmpFile, RefusesAFileTooLargeBeforeReadingIt) {
  const fs::path path = Write("huge.bmp", OnePixel());
  // Sparse: no disk space used, and nothing is read when the size alone refuses it.
  fs::resize_file(path, (std::uintmax_t{1} << 31) + (std::uintmax_t{17} << 20));
  EXPECT_EQ(Refusal(path), "file too large (a bitmap is below 2 GiB)");
}

}  // namespace
}  // namespace vorlendaze::image::bmp
