// Files the reader refuses, each with the reason the user sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/bmp/bmp_reader.h"
#include "tests/support/bmp_builder.h"

namespace vorlendaze::image::bmp {
namespace {

using testing::BmpFields;
using testing::BuildBmp;

// Feeds damaged, oversized or unsupported BMP bytes to DecodeBmp and compares the refusal word for
// word with the expected message. Most cases start from the small 24-bit picture of Rgb24: Built
// edits its fields before the bytes are made, while Cut and direct byte writes damage a finished
// file. Some cases are wrong in two ways at once, so the expected message also fixes which check
// comes first. A second test decodes the prefixes of two valid files and asks for a reason
// whenever one is refused.
struct Refusal {
  std::string reason;
  std::vector<std::uint8_t> file;
};

// Rows are padded to four bytes: width 2 gives (6 + 3) / 4 * 4 = 8. The pixel bytes are sized
// here, so an edit that later changes the width or height leaves them as they were; the size cases
// rely on that.
BmpFields Rgb24(int w, int h) {
  BmpFields s;
  s.width = w;
  s.height = h;
  s.pixels.assign(std::size_t((w * 3 + 3) / 4 * 4) * std::size_t(h < 0 ? -h : h), 0x40);
  return s;
}

template <typename Edit>
std::vector<std::uint8_t> Built(BmpFields s, Edit edit) {
  edit(s);
  return BuildBmp(s);
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> file, std::size_t size) {
  file.resize(size);
  return file;
}

std::vector<Refusal> Refusals() {
  const auto small = BuildBmp(Rgb24(2, 2));
  std::vector<Refusal> r;
  r.push_back({"empty file", {}});
  r.push_back({"not a BMP file", {'B'}});
  r.push_back({"not a BMP file", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
  r.push_back({"not a BMP file", [&] { auto f = small; f[0] = 'b'; return f; }()});
  // One byte short of the 14-byte file header. The signature is intact, so the message is about
  // length, unlike the lone 'B' above.
  r.push_back({"truncated file header", Cut(small, 13)});
  r.push_back({"truncated info header", Cut(small, 14 + 39)});
  r.push_back({"unknown info header size 20", Built(Rgb24(1, 1), [](BmpFields& s) { s.header_size = 20; })});
  r.push_back({"unknown info header size 4294967295",
               [&] { auto f = small; f[14] = f[15] = f[16] = f[17] = 0xFF; return f; }()});

  // Dimensions.
  r.push_back({"zero width", Built(Rgb24(1, 1), [](BmpFields& s) { s.width = 0; })});
  r.push_back({"negative width", Built(Rgb24(1, 1), [](BmpFields& s) { s.width = -3; })});
  r.push_back({"zero height", Built(Rgb24(1, 1), [](BmpFields& s) { s.height = 0; })});
  r.push_back({"zero width", Built(Rgb24(1, 1), [](BmpFields& s) { s.header_size = 12; s.width = 0; })});
  r.push_back({"row too wide (over 536870911 pixels)",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.width = 536870912; })});
  // The widest row allowed passes the size checks and is refused only for its missing data.
  r.push_back({"truncated pixel data", Built(Rgb24(1, 1), [](BmpFields& s) { s.width = 536870911; })});
  // Too large to decode at all: the message says how large.
  r.push_back({"bitmap too large (536870911 x 2 pixels, 2 GiB or more)",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.width = 536870911; s.height = 2; })});
  // 65536 x 8192 is 2^29 pixels, at four bytes each exactly 2 GiB, so the limit itself is already
  // refused. The message gives the height without its top-down sign.
  r.push_back({"bitmap too large (65536 x 8192 pixels, 2 GiB or more)",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.width = 65536; s.height = -8192; })});
  // The magnitude of INT32_MIN does not fit in 32 signed bits, so it has to be taken in a wider
  // type to print as 2147483648.
  r.push_back({"bitmap too large (1 x 2147483648 pixels, 2 GiB or more)",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.width = 1; s.height = INT32_MIN; })});
  // As a bitmap this takes 1.6 billion bytes, below 2 GiB, so the size limit lets it through and
  // the 100 bytes of pixels are what refuses it.
  r.push_back({"truncated pixel data",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.width = 20000; s.height = 20000; s.pixels.resize(100); })});
  // The last row ends in two padding bytes, which a file may leave off; cutting three also takes a
  // byte of a real pixel.
  r.push_back({"truncated pixel data", Cut(small, small.size() - 3)});
  // Eight rows of four bytes need 32. With 28 the first seven rows are whole and the eighth has
  // nothing.
  r.push_back({"truncated pixel data",
               Built(Rgb24(8, 8), [](BmpFields& s) { s.bit_count = 1; s.palette = {0, 0xFFFFFF}; s.pixels.resize(28); })});

  // Bit counts and compressions.
  for (int bits : {0, 2, 3, 15, 48, 64}) {
    r.push_back({"invalid bit count " + std::to_string(bits),
                 Built(Rgb24(1, 1), [bits](BmpFields& s) { s.bit_count = std::uint16_t(bits); })});
  }
  // A bit count of 0 is invalid for plain pixels, so the compression has to be judged before the
  // bit count to get this message.
  r.push_back({"JPEG inside BMP not supported", Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 4; s.bit_count = 0; })});
  r.push_back({"PNG inside BMP not supported", Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 5; s.bit_count = 0; })});
  r.push_back({"CMYK bitmap not supported", Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 11; })});
  r.push_back({"CMYK bitmap not supported", Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 12; s.bit_count = 8; })});
  r.push_back({"unknown compression 7", Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 7; })});
  r.push_back({"unknown compression 305419896", Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 0x12345678; })});
  // In a 64-byte header the same compression numbers mean other things: 3 is Huffman 1D instead of
  // bit fields, 4 is RLE24 instead of JPEG, and 5 is unknown instead of PNG.
  r.push_back({"Huffman 1D compression not supported",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.header_size = 64; s.compression = 3; s.bit_count = 1; })});
  r.push_back({"RLE24 compression not supported",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.header_size = 64; s.compression = 4; })});
  r.push_back({"unknown compression 5", Built(Rgb24(1, 1), [](BmpFields& s) { s.header_size = 64; s.compression = 5; })});
  r.push_back({"RLE8 needs 8 bits per pixel, not 4", Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 1; s.bit_count = 4; })});
  r.push_back({"RLE4 needs 4 bits per pixel, not 8", Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 2; s.bit_count = 8; })});
  r.push_back({"bit fields need 16 or 32 bits per pixel, not 24",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 3; s.masks = {0xFF0000, 0xFF00, 0xFF}; })});
  r.push_back({"top-down RLE bitmap not allowed",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 1; s.bit_count = 8; s.height = -1; s.pixels = {0, 1}; })});
  // 400 million pixels stay under 2 GiB as a bitmap, so the refusal comes from comparing the pixel
  // count with the four bytes of stream.
  r.push_back({"RLE bitmap too large for its data",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 1; s.bit_count = 8; s.width = 20000; s.height = 20000; s.pixels = {0, 0, 0, 1}; })});

  // Bit-field masks.
  auto masked = [](std::vector<std::uint32_t> masks, std::uint32_t header = 40, int bits = 32) {
    return Built(Rgb24(1, 1), [&](BmpFields& s) {
      s.header_size = header;
      s.bit_count = std::uint16_t(bits);
      s.compression = 3;
      s.masks = masks;
      s.pixels = {0, 0, 0, 0};
    });
  };
  r.push_back({"truncated bit-field masks", Cut(masked({0xFF0000, 0xFF00, 0xFF}), 14 + 40 + 8)});
  // 0xF0F0 has a gap and also shares bits with 0xFF; the gap is reported, so the shape of the
  // masks is checked before their overlap.
  r.push_back({"bit-field mask not contiguous or wider than the pixel", masked({0xFF0000, 0xF0F0, 0xFF})});
  r.push_back({"bit-field mask not contiguous or wider than the pixel", masked({0x1F0000, 0x7E0, 0x1F}, 40, 16)});
  r.push_back({"bit-field masks overlap", masked({0xFF0000, 0x1FF00, 0xFF})});
  // The 124-byte header holds a fourth mask, for alpha, and this one lies inside red.
  r.push_back({"bit-field masks overlap", masked({0xFF0000, 0xFF00, 0xFF, 0x800000}, 124)});

  // Where the pixels start.
  r.push_back({"pixel data offset inside the headers",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.pixel_offset = 14 + 39; })});
  // Three masks follow the 40-byte header, so the headers end at 54 + 12 = 66 and offset 54 points
  // at the first mask.
  r.push_back({"pixel data offset inside the headers",
               Built(Rgb24(1, 1), [](BmpFields& s) { s.compression = 3; s.bit_count = 32; s.masks = {0xFF0000, 0xFF00, 0xFF}; s.pixel_offset = 54; })});
  // Byte 13 is the highest byte of the little-endian pixel offset, which becomes 0x10000036 in a
  // file of 70 bytes.
  r.push_back({"pixel data offset past the end of the file",
               [&] { auto f = small; f[13] = 0x10; return f; }()});
  return r;
}

TEST(BmpRefusals, NameTheReasonAndLeaveTheBitmapAlone) {
  Bitmap32 before;
  ASSERT_TRUE(before.SetSize(3, 2));
  before.Pixels()[0] = TRGB32{1, 2, 3, 4};
  for (const Refusal& refusal : Refusals()) {
    SCOPED_TRACE(refusal.reason);
    Bitmap32 bitmap = before;
    std::string reason;
    EXPECT_FALSE(DecodeBmp(refusal.file, bitmap, reason));
    EXPECT_EQ(reason, refusal.reason);
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Pixels()[0].A, 4);
  }
}

// Every prefix of a valid file is either refused or, for a stream, decoded in part; never read past.
TEST(BmpRefusals, EveryPrefixOfAFileIsSafe) {
  BmpFields fields;
  fields.width = 3;
  fields.height = 2;
  fields.bit_count = 8;
  fields.compression = 1;
  fields.palette = {0, 0xFF0000, 0x00FF00};
  fields.pixels = {3, 1, 0, 0, 0, 3, 1, 2, 1, 0, 0, 1};
  for (const auto& file : {BuildBmp(fields), BuildBmp(Rgb24(3, 2))}) {
    for (std::size_t n = 0; n < file.size(); ++n) {
      // A heap copy of exactly n bytes, so that the sanitizers see any read beyond it.
      std::vector<std::uint8_t> prefix(file.begin(), file.begin() + std::ptrdiff_t(n));
      Bitmap32 bitmap;
      std::string reason;
      // Success is not a failure here: a cut RLE stream keeps what it decoded, and the 24-bit file
      // may lack the three padding bytes of its last row.
      if (!DecodeBmp(prefix, bitmap, reason)) {
        EXPECT_FALSE(reason.empty()) << n;
      }
    }
  }
}

}  // namespace
}  // namespace vorlendaze::image::bmp
