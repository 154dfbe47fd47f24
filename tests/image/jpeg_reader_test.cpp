// The JPEG reader: every variant decodes to exactly libjpeg-turbo's plain full decode; EXIF
// orientations 1 to 8 stand upright; every part decodes as the whole does there; damaged, cut
// and lying files give named reasons; a huge declared size stays small in memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "image/jpeg/jpeg_reader.h"
#include "tests/image/picture_fixtures.h"
#include "tests/support/peak_memory.h"
#include "tests/support/pixels.h"

namespace vorlendaze::image::jpeg {
namespace {

using testing::Manifest;
using testing::ReadBytes;
using testing::ReferenceJpeg;
using testing::TestPictures;

bool DecodeBytes(const std::vector<std::uint8_t>& file, const Rect& part, Bitmap32& out, std::string& reason) {
  MemoryBytes bytes(file);
  JpegPicture picture;
  return picture.Open(bytes, reason) && picture.Decode(part, out, reason);
}

bool DecodeWhole(const std::vector<std::uint8_t>& file, Bitmap32& out, std::string& reason) {
  return DecodeBytes(file, {0, 0, 65535, 65535}, out, reason);
}

std::string Refusal(const std::vector<std::uint8_t>& file) {
  Bitmap32 out;
  std::string reason;
  EXPECT_FALSE(DecodeWhole(file, out, reason));
  EXPECT_TRUE(out.Empty());
  return reason;
}

// Where the first marker `code` (FF code) is.
std::size_t Marker(const std::vector<std::uint8_t>& file, std::uint8_t code) {
  for (std::size_t i = 2; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] == code) return i;
  return file.size();
}

// The file with its frame header's height and width replaced.
std::vector<std::uint8_t> WithSize(std::vector<std::uint8_t> file, std::uint16_t width, std::uint16_t height,
                                   std::uint8_t frame = 0xC0) {
  const std::size_t sof = Marker(file, frame);
  file[sof + 5] = std::uint8_t(height >> 8);
  file[sof + 6] = std::uint8_t(height);
  file[sof + 7] = std::uint8_t(width >> 8);
  file[sof + 8] = std::uint8_t(width);
  return file;
}

TEST(JpegReader, EveryVariantIsTheLibrarysFullDecode) {
  const auto variants = Manifest("jpeg.txt");
  ASSERT_GE(variants.size(), 32u);
  for (const auto& v : variants) {
    SCOPED_TRACE(v[0]);
    const auto file = ReadBytes(TestPictures() / v[0]);
    Bitmap32 reference, out;
    ASSERT_TRUE(ReferenceJpeg(file, reference));
    std::string reason;
    ASSERT_TRUE(DecodeWhole(file, out, reason)) << reason;
    EXPECT_SAME_RGB(out, testing::Oriented(reference, std::stoi(v[1])));
    for (std::size_t i = 0; i < out.PixelCount(); ++i) ASSERT_EQ(out.Pixels()[i].A, 0);
  }
}

TEST(JpegReader, OrientationsStandUpright) {
  // Each stored picture is the upright one turned or mirrored the other way by ImageMagick:
  // decoded, each must show the upright picture's four coloured quarters where they are.
  for (int orientation = 1; orientation <= 8; ++orientation) {
    for (const char* order : {"ii", "mm"}) {
      const std::string name = "orientation" + std::to_string(orientation) + "-" + order + ".jpg";
      SCOPED_TRACE(name);
      const auto file = ReadBytes(TestPictures() / name);
      MemoryBytes bytes(file);
      JpegPicture picture;
      std::string reason;
      ASSERT_TRUE(picture.Open(bytes, reason)) << reason;
      EXPECT_EQ(picture.Orientation(), orientation);
      ASSERT_EQ(picture.Width(), 61);
      ASSERT_EQ(picture.Height(), 38);
      Bitmap32 out;
      ASSERT_TRUE(picture.Decode({0, 0, 61, 38}, out, reason)) << reason;
      const auto near = [&](int x, int y, int r, int g, int b) {
        const TRGB32 p = out.Row(y)[x];
        EXPECT_LT(std::abs(p.R - r) + std::abs(p.G - g) + std::abs(p.B - b), 60)
            << "at " << x << "," << y << ": " << int(p.R) << "," << int(p.G) << "," << int(p.B);
      };
      near(10, 8, 230, 30, 30);   // top left: red
      near(50, 8, 30, 220, 40);   // top right: green
      near(10, 30, 40, 40, 230);  // bottom left: blue
      near(50, 30, 240, 240, 240);
    }
  }
}

TEST(JpegReader, EveryPartIsTheWholeThere) {
  for (const std::string name : {"baseline-420.jpg", "baseline-422.jpg", "baseline-440.jpg", "baseline-411.jpg",
                                 "progressive-420.jpg", "cmyk.jpg", "grey.jpg", "restarts-420.jpg",
                                 "arithmetic-420.jpg", "orientation6-ii.jpg", "orientation7-mm.jpg",
                                 "orientation3-ii.jpg", "orientation5-mm.jpg"}) {
    SCOPED_TRACE(name);
    const auto file = ReadBytes(TestPictures() / name);
    Bitmap32 whole, part;
    std::string reason;
    ASSERT_TRUE(DecodeWhole(file, whole, reason)) << reason;
    std::vector<Rect> parts = testing::PartsOf(whole.Width(), whole.Height());
    for (int i = 0; i < 40; ++i) {  // and a spread of odd ones
      const std::int32_t left = (i * 37) % whole.Width(), top = (i * 23) % whole.Height();
      parts.push_back({left, top, left + 1 + (i * 53) % 70, top + 1 + (i * 29) % 50});
    }
    testing::ExpectEveryPartIsTheWhole(
        [&](const Rect& r, Bitmap32& out, std::string& why) { return DecodeBytes(file, r, out, why); }, whole, parts);
  }
}

TEST(JpegReader, NamesWhatIsWrong) {
  const auto good = ReadBytes(TestPictures() / "baseline-420.jpg");
  const auto progressive = ReadBytes(TestPictures() / "progressive-420.jpg");
  auto lossless = good;
  lossless[Marker(good, 0xC0) + 1] = 0xC3;
  auto no_soi = good;
  no_soi[1] = 0xD9;
  auto bad_table = good;
  bad_table[Marker(good, 0xC4) + 4] = 0x37;  // a Huffman table class and number past the last
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"cut in the headers", {good.begin(), good.begin() + 100}, "truncated JPEG"},
      {"cut in the scan", {good.begin(), good.end() - std::ptrdiff_t(good.size() / 3)}, "truncated JPEG"},
      {"progressive, cut", {progressive.begin(), progressive.end() - 400}, "truncated JPEG"},
      {"lossless", lossless, "unsupported JPEG: lossless or hierarchical"},
      {"no start of image", no_soi, "not a JPEG file"},
      {"bad Huffman table", bad_table, "bad JPEG: bogus DHT index 39"},
      {"no pixels", WithSize(good, 0, 131), "bad JPEG: empty JPEG image (DNL not supported)"},
      {"empty", {}, "truncated JPEG"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.file), c.reason) << c.what;
}

TEST(JpegReader, DecodesWhatIsSeenOfACutFile) {
  // Cost follows what is seen: rows above the cut decode, as in the whole file.
  const auto good = ReadBytes(TestPictures() / "baseline-420.jpg");
  const std::vector<std::uint8_t> cut(good.begin(), good.end() - std::ptrdiff_t(good.size() / 3));
  Bitmap32 whole, top;
  std::string reason;
  ASSERT_TRUE(DecodeWhole(good, whole, reason));
  ASSERT_TRUE(DecodeBytes(cut, {0, 0, 203, 20}, top, reason)) << reason;
  EXPECT_SAME_RGB(top, vorlendaze::testing::Crop(whole, 0, 0, 203, 20));
}

TEST(JpegReader, HugeDeclaredSizesStaySmall) {
  const auto baseline = WithSize(ReadBytes(TestPictures() / "baseline-420.jpg"), 60000, 60000);
  const auto progressive = WithSize(ReadBytes(TestPictures() / "progressive-420.jpg"), 60000, 60000, 0xC2);
  const auto progressive_small = WithSize(ReadBytes(TestPictures() / "progressive-420.jpg"), 4000, 3000, 0xC2);
  EXPECT_EQ(Refusal(progressive), "progressive JPEG too large (10299 MiB of coefficients, at most 512)");
  // 36 MB of coefficients cannot come out of a 6 KB file.
  EXPECT_EQ(Refusal(progressive_small), "truncated JPEG");
  Bitmap32 out;
  std::string reason;
  EXPECT_FALSE(DecodeBytes(baseline, {0, 0, 1920, 1080}, out, reason));
  EXPECT_EQ(reason, "truncated JPEG");
  const std::int64_t growth =
      vorlendaze::testing::PeakGrowthBytes([&] { DecodeBytes(baseline, {0, 0, 1920, 1080}, out, reason); });
  // The visible part (8 MB) and the library's row buffers; nothing in proportion to the
  // declared 60000 × 60000.
  EXPECT_GT(growth, 0);
  EXPECT_LT(growth, 48 << 20);
}

}  // namespace
}  // namespace vorlendaze::image::jpeg
