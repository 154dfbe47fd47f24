// The PNG reader: every colour type and bit depth, interlaced or not, decodes to exactly the
// pixels make_pictures.py wrote (A included); every part decodes as the whole does there; damaged,
// cut and lying files give named reasons; a huge declared size stays small in memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/png/png_reader.h"
#include "tests/image/picture_fixtures.h"
#include "tests/support/peak_memory.h"
#include "tests/support/pixels.h"

namespace vorlendaze::image::png {
namespace {

using testing::Manifest;
using testing::ReadBytes;
using testing::TestPictures;

// Opens the picture afresh on each call, so no part can profit from what an earlier decode left
// behind.
bool DecodeBytes(const std::vector<std::uint8_t>& file, const Rect& part, Bitmap32& out, std::string& reason) {
  MemoryBytes bytes(file);
  PngPicture picture;
  return picture.Open(bytes, reason) && picture.Decode(part, out, reason);
}

std::string Refusal(const std::vector<std::uint8_t>& file) {
  Bitmap32 out;
  std::string reason;
  // The rectangle is larger than any size these tests declare, so it asks for the whole picture.
  EXPECT_FALSE(DecodeBytes(file, {0, 0, 1 << 20, 1 << 20}, out, reason));
  EXPECT_TRUE(out.Empty());
  return reason;
}

// The file with IHDR's width and height replaced (its CRC made right again).
std::vector<std::uint8_t> WithSize(std::vector<std::uint8_t> file, std::uint32_t width, std::uint32_t height) {
  // Both numbers are stored high byte first, after 8 bytes of signature, 4 of length and 4 of
  // chunk type: 60000 becomes 00 00 EA 60 at offset 16.
  for (int i = 0; i < 4; ++i) {
    file[16 + i] = std::uint8_t(width >> (24 - 8 * i));
    file[20 + i] = std::uint8_t(height >> (24 - 8 * i));
  }
  // The CRC covers the chunk type and its 13 data bytes, 17 from offset 12, but not the length
  // before them. Left stale, it would get the file refused for its CRC before the new size was
  // ever tried.
  const std::uint32_t crc = std::uint32_t(crc32(0, file.data() + 12, 17));
  for (int i = 0; i < 4; ++i) file[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
  return file;
}

// Offset of the first match, or the file's size if there is none. For a chunk type, the chunk's
// data begins 4 bytes further on.
std::size_t Find(const std::vector<std::uint8_t>& file, const char* what) {
  const auto at = std::search(file.begin(), file.end(), what, what + std::strlen(what));
  return std::size_t(at - file.begin());
}

TEST(PngReader, EveryVariantGivesThePixelsWritten) {
  const auto variants = Manifest("png.txt");
  ASSERT_EQ(variants.size(), 30u);  // 15 colour types and depths, each interlaced or not
  for (const auto& v : variants) {
    SCOPED_TRACE(v[0]);
    Bitmap32 out;
    std::string reason;
    ASSERT_TRUE(DecodeBytes(ReadBytes(TestPictures() / v[0]), {0, 0, 1000, 1000}, out, reason)) << reason;
    ASSERT_EQ(out.Width(), std::stoi(v[1]));
    ASSERT_EQ(out.Height(), std::stoi(v[2]));
    // The expected pixels are bare bytes with no header: four per pixel in the order B, G, R, A,
    // row after row.
    const std::vector<std::uint8_t> want = ReadBytes(TestPictures() / (v[0] + ".bgra"));
    ASSERT_EQ(want.size(), out.PixelCount() * 4);
    for (std::size_t i = 0; i < out.PixelCount(); ++i) {
      const TRGB32 p = out.Pixels()[i];
      ASSERT_EQ((std::vector<int>{p.B, p.G, p.R, p.A}),
                (std::vector<int>{want[4 * i], want[4 * i + 1], want[4 * i + 2], want[4 * i + 3]}))
          << "pixel " << i % std::size_t(out.Width()) << "," << i / std::size_t(out.Width());
    }
  }
}

TEST(PngReader, EveryPartIsTheWholeThere) {
  // Depths below 8 bits pack several pixels into a byte, so a part starting at x = 13 of a 1-bit
  // row begins inside the second byte. Interlaced files spread each area over several passes.
  for (const std::string name : {"ct2-8bit.png", "ct3-1bit.png", "ct0-2bit-interlaced.png", "ct6-16bit.png",
                                 "ct3-4bit-interlaced.png"}) {
    SCOPED_TRACE(name);
    const auto file = ReadBytes(TestPictures() / name);
    Bitmap32 whole, part;
    std::string reason;
    ASSERT_TRUE(DecodeBytes(file, {0, 0, 37, 23}, whole, reason)) << reason;
    testing::ExpectEveryPartIsTheWhole(
        [&](const Rect& r, Bitmap32& out, std::string& why) { return DecodeBytes(file, r, out, why); }, whole,
        testing::PartsOf(37, 23));
  }
}

TEST(PngReader, KeepsTheBitmapsMemoryForTheSameSize) {
  const auto file = ReadBytes(TestPictures() / "ct2-8bit.png");
  Bitmap32 out;
  std::string reason;
  ASSERT_TRUE(DecodeBytes(file, {2, 2, 12, 12}, out, reason));
  const TRGB32* memory = out.Pixels();
  // Another place but again 10 × 10 pixels, so the bitmap must keep its buffer; the pointer would
  // show a new allocation.
  ASSERT_TRUE(DecodeBytes(file, {3, 1, 13, 11}, out, reason));
  EXPECT_EQ(out.Pixels(), memory);
}

TEST(PngReader, NamesWhatIsWrong) {
  const auto good = ReadBytes(TestPictures() / "ct2-8bit.png");
  const std::size_t idat = Find(good, "IDAT");
  auto bad_crc = good;
  bad_crc[idat + 4 + 500] ^= 0x40;  // the first IDAT's CRC (its data is 500 bytes)
  auto bad_data = good;
  // Hits the seventh byte of the data. After two bytes of zlib header and one of block header come
  // a stored block's length and its complement, and this byte belongs to the complement, so the
  // two no longer agree. The chunk's CRC is wrong now too, but the expected reason is the inflate
  // error.
  bad_data[idat + 10] ^= 0x40;
  auto bad_signature = good;
  bad_signature[1] = 'Q';
  auto bad_header_crc = good;
  // A byte of the width, changed without mending the CRC, so the checksum must catch it.
  bad_header_crc[18] ^= 1;
  const auto taller = WithSize(good, 37, 60);  // its data ends after 23 rows
  auto bad_depth = good;
  // The bit depth follows width and height. The table passes this file through WithSize with its
  // true size just to mend the CRC; otherwise the reason would be the CRC and not the depth.
  bad_depth[24] = 3;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"cut in the header", {good.begin(), good.begin() + 20}, "truncated PNG"},
      {"cut in the data", {good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)}, "truncated PNG"},
      {"damaged pixel data", bad_crc, "PNG: bad CRC in IDAT"},
      {"damaged deflate stream", bad_data, "PNG: damaged pixel data (invalid stored block lengths)"},
      {"damaged header", bad_header_crc, "PNG: bad CRC in IHDR"},
      {"not a PNG", bad_signature, "not a PNG file"},
      {"taller than its data", taller, "PNG: not enough image data"},
      {"bit depth 3", WithSize(bad_depth, 37, 23), "PNG: invalid IHDR data"},
      {"no pixels", WithSize(good, 0, 23), "PNG: invalid IHDR data"},
      {"empty", {}, "truncated PNG"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.file), c.reason) << c.what;
}

TEST(PngReader, HugeDeclaredSizesStaySmall) {
  const auto rows = WithSize(ReadBytes(TestPictures() / "ct2-8bit.png"), 60000, 60000);
  const auto interlaced = WithSize(ReadBytes(TestPictures() / "ct6-16bit-interlaced.png"), 60000, 60000);
  const auto small_interlaced = WithSize(ReadBytes(TestPictures() / "ct2-8bit-interlaced.png"), 3000, 3000);
  // At 16 bits, four channels take 8 bytes a pixel: 60000 × 60000 × 8 bytes is 27465 MiB, rounded
  // down. The 3000 × 3000 picture needs only 27 MB, passes that limit and must be refused for its
  // short file instead.
  EXPECT_EQ(Refusal(interlaced), "interlaced PNG too large (27465 MiB, at most 256)");
  // 27 MB of rows cannot come out of a 1 KB file.
  EXPECT_EQ(Refusal(small_interlaced), "truncated PNG");
  Bitmap32 out;
  std::string reason;
  // Without interlacing the declared size alone is no ground for refusal, so decoding starts and
  // fails when the data runs out.
  EXPECT_FALSE(DecodeBytes(rows, {0, 0, 1920, 1080}, out, reason));
  EXPECT_EQ(reason, "PNG: not enough image data");
  const std::int64_t growth = vorlendaze::testing::PeakGrowthBytes([&] { DecodeBytes(rows, {0, 0, 1920, 1080}, out, reason); });
  // The visible part (8 MB) and one row; nothing in proportion to the declared 60000 × 60000.
  EXPECT_GT(growth, 0);
  // A bitmap of the full declared size would take 60000 × 60000 × 4 bytes, about 14 GB, far beyond
  // this bound of 48 MiB.
  EXPECT_LT(growth, 48 << 20);
}

}  // namespace
}  // namespace vorlendaze::image::png
