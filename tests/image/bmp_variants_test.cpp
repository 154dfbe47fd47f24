// Every pixel layout the reader decodes, each as a tiny file with its expected pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/bmp/bmp_reader.h"
#include "image/bmp/little_endian.h"
#include "tests/support/bmp_builder.h"

namespace vorlendaze::image::bmp {
namespace {

using testing::BmpFields;
using testing::BuildBmp;

// Builds tiny BMP files in memory, decodes them with DecodeBmp and compares size and pixels with
// values worked out by hand. Fields fills in the header and pixel bytes, WithPalette and WithMasks
// add to the result, and BuildBmp turns it into a file; Variants pairs the files with their
// expected pixels. Pixel bytes are given in file order, bottom row first unless the height is
// negative, while expected pixels run from the top row down. Two further tests fix how large an
// RLE picture may be for the length of its stream.
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// The channels are ints, so the stream operator below prints them as numbers in a failure message;
// bytes would come out as characters.
struct Px {
  int r, g, b, a;
  bool operator==(const Px&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Px& p) {
  return os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

struct Variant {
  std::string name;
  std::vector<std::uint8_t> file;
  int width, height;
  std::vector<Px> pixels;  // top row first
};

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(std::uint8_t(v));
  return out;
}

std::vector<std::uint8_t> Words16(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> out;
  for (auto v : values) AppendU16(out, std::uint16_t(v));
  return out;
}

std::vector<std::uint8_t> Words32(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> out;
  for (auto v : values) AppendU32(out, v);
  return out;
}

BmpFields Fields(std::uint32_t header, int w, int h, int bits, std::uint32_t compression,
             std::vector<std::uint8_t> pixels) {
  BmpFields s;
  s.header_size = header;
  s.width = w;
  s.height = h;
  s.bit_count = std::uint16_t(bits);
  s.compression = compression;
  s.pixels = std::move(pixels);
  return s;
}

// A used of 0 is the format's way of saying a full palette of 2^bits entries, even where a case
// supplies fewer. Cases about the count pass it explicitly.
BmpFields WithPalette(BmpFields s, std::vector<std::uint32_t> palette, std::uint32_t used = 0) {
  s.palette = std::move(palette);
  s.colours_used = used;
  return s;
}

BmpFields WithMasks(BmpFields s, std::vector<std::uint32_t> masks) {
  s.masks = std::move(masks);
  return s;
}

// A is 0 even for white: that is what the decoder gives wherever the file has no alpha.
const Px kRed{255, 0, 0, 0}, kGreen{0, 255, 0, 0}, kBlue{0, 0, 255, 0}, kWhite{255, 255, 255, 0},
    kBlack{0, 0, 0, 0};

// The 2 × 2 picture red, green / blue, white in 24 bits; rows padded to 8 bytes.
const std::vector<std::uint8_t> kRows24BottomUp =
    Bytes({255, 0, 0, 255, 255, 255, 0, 0, /**/ 0, 0, 255, 0, 255, 0, 0, 0});
const std::vector<std::uint8_t> kRows24TopDown =
    Bytes({0, 0, 255, 0, 255, 0, 0, 0, /**/ 255, 0, 0, 255, 255, 255, 0, 0});
const std::vector<Px> kSquare = {kRed, kGreen, kBlue, kWhite};

std::vector<Variant> Variants() {
  std::vector<Variant> v;
  v.push_back({"24-bit bottom-up", BuildBmp(Fields(40, 2, 2, 24, kRgb, kRows24BottomUp)), 2, 2, kSquare});
  v.push_back({"24-bit top-down", BuildBmp(Fields(40, 2, -2, 24, kRgb, kRows24TopDown)), 2, 2, kSquare});
  {
    // In a bottom-up file the last row stored is the top one, red and green. Its six pixel bytes
    // remain, and only two bytes of padding go.
    auto rows = kRows24BottomUp;
    rows.resize(rows.size() - 2);  // the last row's padding left off
    v.push_back({"24-bit, last row unpadded", BuildBmp(Fields(40, 2, 2, 24, kRgb, rows)), 2, 2, kSquare});
  }
  v.push_back({"24-bit, gap before the pixels",
               [] {
                 // The headers end at 14 + 40 = 54, so a reader that went straight on from there
                 // instead of using the offset would start ten bytes early.
                 auto s = Fields(40, 2, 2, 24, kRgb, kRows24BottomUp);
                 s.pixel_offset = 54 + 10;
                 return BuildBmp(s);
               }(),
               2, 2, kSquare});
  // Plain 32 bits keep the fourth byte as A.
  v.push_back({"32-bit bottom-up, fourth byte kept",
               BuildBmp(Fields(40, 2, 2, 32, kRgb, Words32({0x110000FF, 0x22FFFFFF, 0x33FF0000, 0x4400FF00}))),
               2, 2, {{255, 0, 0, 0x33}, {0, 255, 0, 0x44}, {0, 0, 255, 0x11}, {255, 255, 255, 0x22}}});
  // Height -1 must come out as a bitmap of height 1. The fourth byte is kept both at 0 and at
  // 0xFF.
  v.push_back({"32-bit top-down",
               BuildBmp(Fields(40, 2, -1, 32, kRgb, Words32({0x00123456, 0xFF654321}))), 2, 1,
               {{0x12, 0x34, 0x56, 0}, {0x65, 0x43, 0x21, 0xFF}}});
  // The masks put red in the lowest byte. Were they used, red would be 0x30 and A would be 0;
  // plain compression gives 0x10 and keeps 0x80.
  v.push_back({"32-bit V5 plain, masks ignored",
               BuildBmp(WithMasks(Fields(124, 1, 1, 32, kRgb, Words32({0x80102030})), {0xFF, 0xFF00, 0xFF0000, 0})),
               1, 1, {{0x10, 0x20, 0x30, 0x80}}});

  // Palettes.
  v.push_back({"1-bit, row crossing a byte",
               BuildBmp(WithPalette(Fields(40, 9, 1, 1, kRgb, Bytes({0xA5, 0x80, 0, 0})), {0x000000, 0xFFFFFF})),
               9, 1, {kWhite, kBlack, kWhite, kBlack, kBlack, kWhite, kBlack, kWhite, kWhite}});
  // The high nibble is the left pixel: 0x21, 0x00 is 2, 1, 0, the bottom row, and the last nibble
  // is unused. 0x01, 0x20 is 0, 1, 2, the top row.
  v.push_back({"4-bit, odd width, two rows",
               BuildBmp(WithPalette(Fields(40, 3, 2, 4, kRgb, Bytes({0x21, 0x00, 0, 0, 0x01, 0x20, 0, 0})),
                                    {0x000000, 0xFF0000, 0x00FF00})),
               3, 2, {kBlack, kRed, kGreen, kGreen, kRed, kBlack}});
  v.push_back({"8-bit, palette entries' fourth byte ignored",
               [] {
                 auto file = BuildBmp(WithPalette(Fields(40, 2, 1, 8, kRgb, Bytes({1, 0, 0, 0})), {0x0000FF, 0x102030}));
                 file[54 + 3] = 0x77;  // fourth byte of entry 0
                 file[54 + 7] = 0x88;
                 return file;
               }(),
               2, 1, {{0x10, 0x20, 0x30, 0}, kBlue}});
  // Index 200 has no entry in a palette of two, and the picture still decodes, with black there.
  v.push_back({"8-bit, biClrUsed 2: indices past the palette are black",
               BuildBmp(WithPalette(Fields(40, 3, 1, 8, kRgb, Bytes({0, 1, 200, 0})), {0xFF0000, 0x00FF00}, 2)),
               3, 1, {kRed, kGreen, kBlack}});
  // Eight bits can address 256 entries, so a count of 1000 is cut to that. The pixel uses entry
  // 255, the one entry that is white, which shows that the last real entry is still read.
  v.push_back({"8-bit, biClrUsed above 256 capped",
               [] {
                 std::vector<std::uint32_t> palette(256, 0x0000FF);
                 palette[255] = 0xFFFFFF;
                 auto s = WithPalette(Fields(40, 1, 1, 8, kRgb, Bytes({255, 0, 0, 0})), palette, 1000);
                 return BuildBmp(s);
               }(),
               1, 1, {kWhite}});
  v.push_back({"8-bit, palette cut short by the pixel offset",
               [] {
                 auto s = WithPalette(Fields(40, 2, 1, 8, kRgb, Bytes({0, 1, 0, 0})), {0xFF0000, 0x00FF00});
                 s.pixel_offset = 54 + 4;  // room for entry 0 only
                 auto file = BuildBmp(s);
                 // Entry 1 lies in bytes 58 to 61. Taking it out moves the pixels up to 58, where
                 // the offset says they start, so index 1 has no entry and gives black.
                 file.erase(file.begin() + 58, file.begin() + 62);
                 return file;
               }(),
               2, 1, {kRed, kBlack}});
  // With 3-byte entries, entry 1 starts at 14 + 12 + 3 = 29; stepping by four would read it one
  // byte late.
  v.push_back({"OS/2 1.x core header, 3-byte palette entries",
               BuildBmp(WithPalette(Fields(12, 2, 1, 8, kRgb, Bytes({1, 0, 0, 0})), {0xFF0000, 0x0000FF})), 2, 1,
               {kBlue, kRed}});
  v.push_back({"OS/2 1.x core header, 24-bit", BuildBmp(Fields(12, 2, 2, 24, kRgb, kRows24BottomUp)), 2, 2, kSquare});
  // Sixteen bytes end after the bit count, so there is no compression field to read and the pixels
  // are taken as plain.
  v.push_back({"OS/2 2.x 16-byte header, 24-bit", BuildBmp(Fields(16, 2, 2, 24, kRgb, kRows24BottomUp)), 2, 2,
               kSquare});
  v.push_back({"OS/2 2.x 64-byte header, 4-byte palette entries",
               BuildBmp(WithPalette(Fields(64, 2, 1, 8, kRgb, Bytes({0, 1, 0, 0})), {0x00FF00, 0xFFFFFF})), 2, 1,
               {kGreen, kWhite}});

  // 16 bits: plain 5-5-5 and bit fields, scaled to 8 bits with rounding.
  v.push_back({"16-bit plain 5-5-5, top bit ignored",
               BuildBmp(Fields(40, 4, 1, 16, kRgb, Words16({0xFC00, 0x03E0, 0x0001, 0x7FFF}))), 4, 1,
               {kRed, kGreen, {0, 0, 8, 0}, kWhite}});
  // In 0x0410 green is 32 of 63 and blue 16 of 31: 32 * 255 / 63 = 129.5 gives 130, and 16 * 255 /
  // 31 = 131.6 gives 132. Cutting off the fraction would give 129 and 131.
  v.push_back({"16-bit bit fields 5-6-5 after a 40-byte header",
               BuildBmp(WithMasks(Fields(40, 4, 1, 16, kBitFields, Words16({0xF800, 0x07E0, 0x0410, 0x0821})),
                                  {0xF800, 0x07E0, 0x001F})),
               4, 1, {kRed, kGreen, {0, 130, 132, 0}, {8, 4, 8, 0}}});
  // Four bits scale by 255 / 15 = 17, which repeats the digit: 0x1234 gives A 0x11, R 0x22, G 0x33
  // and B 0x44.
  v.push_back({"16-bit bit fields 4-4-4-4 in a V3 (56-byte) header",
               BuildBmp(WithMasks(Fields(56, 2, 1, 16, kBitFields, Words16({0xF00F, 0x1234})),
                                  {0x0F00, 0x00F0, 0x000F, 0xF000})),
               2, 1, {{0, 0, 255, 255}, {0x22, 0x33, 0x44, 0x11}}});
  // The pixel's top bit is set but no mask covers it, so A stays 0.
  v.push_back({"16-bit bit fields in a V2 (52-byte) header: no alpha",
               BuildBmp(WithMasks(Fields(52, 1, 1, 16, kBitFields, Words16({0xFFFF})), {0x7C00, 0x03E0, 0x001F})),
               1, 1, {kWhite}});

  // 32-bit bit fields of any width.
  v.push_back({"32-bit bit fields 10-10-10-2 with alpha, V5",
               BuildBmp(WithMasks(Fields(124, 3, 1, 32, kBitFields,
                                       Words32({0xFFF00000, 0x400FFC00, 0x80000200})),
                                  {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000})),
               3, 1, {{255, 0, 0, 255}, {0, 255, 0, 85}, {0, 0, 128, 170}}});
  // Red is taken from the lowest byte, 0x33. The 0xAA on top is dropped because the alpha mask is
  // empty.
  v.push_back({"32-bit bit fields R-G-B order swapped, V4 without alpha mask",
               BuildBmp(WithMasks(Fields(108, 1, 1, 32, kBitFields, Words32({0xAA112233})),
                                  {0x000000FF, 0x0000FF00, 0x00FF0000, 0})),
               1, 1, {{0x33, 0x22, 0x11, 0}}});
  // Unlike plain 32 bits, bit fields do not keep the fourth byte by themselves. The same pixel in
  // the next case has a fourth mask and gives A 0xAA.
  v.push_back({"32-bit bit fields after a 40-byte header: no alpha",
               BuildBmp(WithMasks(Fields(40, 1, 1, 32, kBitFields, Words32({0xAA112233})),
                                  {0xFF0000, 0xFF00, 0xFF})),
               1, 1, {{0x11, 0x22, 0x33, 0}}});
  v.push_back({"32-bit alpha bit fields after a 40-byte header",
               BuildBmp(WithMasks(Fields(40, 1, 1, 32, kAlphaBitFields, Words32({0xAA112233})),
                                  {0xFF0000, 0xFF00, 0xFF, 0xFF000000})),
               1, 1, {{0x11, 0x22, 0x33, 0xAA}}});
  // A 1-bit channel has a maximum of 1, so a set bit becomes 255. An empty mask has a maximum of
  // 0, which cannot be divided by; its channel is 0.
  v.push_back({"32-bit bit fields, 1-bit channels and an empty one",
               BuildBmp(WithMasks(Fields(56, 2, 1, 32, kBitFields, Words32({0x1, 0x2})), {0x1, 0x2, 0, 0})),
               2, 1, {{255, 0, 0, 0}, {0, 255, 0, 0}}});
  // 0x80000000 * 255 / 0xFFFFFFFF is just over 127.5 and rounds to 128. The product needs more
  // than 32 bits.
  v.push_back({"32-bit bit fields, full 32-bit red",
               BuildBmp(WithMasks(Fields(56, 2, 1, 32, kBitFields, Words32({0xFFFFFFFF, 0x80000000})),
                                  {0xFFFFFFFF, 0, 0, 0})),
               2, 1, {{255, 0, 0, 0}, {128, 0, 0, 0}}});

  // RLE: runs, literal runs with padding, end of line, delta, end of bitmap; bottom row first.
  v.push_back({"RLE8 runs, literal, end of line, delta",
               BuildBmp(WithPalette(Fields(40, 4, 3, 8, kRle8,
                                         Bytes({2, 1, 0, 3, 2, 3, 1, 0,  // row 0: 1 1 2 3 (3 literal + pad)
                                                0, 0,                    // end of line
                                                0, 2, 1, 1,              // delta: right 1, up 1 → row 2, x 1
                                                3, 2,                    // row 2: x 1..3 = 2
                                                0, 1})),                 // end of bitmap
                                    {0x000000, 0xFF0000, 0x00FF00, 0x0000FF})),
               4, 3, {kBlack, kGreen, kGreen, kGreen, kBlack, kBlack, kBlack, kBlack, kRed, kRed, kGreen, kBlue}});
  // The second literal starts at x 3, so its 1 and 2 fit and its 3, 1, 2 fall outside. Their bytes
  // and the pad must still be passed over, or 0x31, 0x20 would be read as a run.
  v.push_back({"RLE4 runs alternate nibbles, literal with padding",
               BuildBmp(WithPalette(Fields(40, 5, 2, 4, kRle4,
                                         Bytes({5, 0x12,               // row 0: 1 2 1 2 1
                                                0, 0,                  // end of line
                                                0, 3, 0x32, 0x10,      // row 1: 3 2 1 (2 bytes, even)
                                                0, 5, 0x12, 0x31, 0x20, 0,  // then 1 2 3 1 2 clipped at the edge
                                                0, 1})),
                                    {0x000000, 0xFF0000, 0x00FF00, 0x0000FF})),
               5, 2, {kBlue, kGreen, kRed, kRed, kGreen, kRed, kGreen, kRed, kGreen, kRed}});
  // The three pixels left over from the run are dropped and do not wrap into the next row. The end
  // of line then moves up one row, where one green pixel is painted.
  v.push_back({"RLE8 run past the right edge is cut there",
               BuildBmp(WithPalette(Fields(40, 2, 2, 8, kRle8, Bytes({5, 1, 0, 0, 1, 2, 0, 1})),
                                    {0x000000, 0xFF0000, 0x00FF00})),
               2, 2, {kGreen, kBlack, kRed, kRed}});
  // The literal promises three pixels but the stream ends after one. That one is kept, the rest
  // stay black, and the decode still succeeds.
  v.push_back({"RLE8 cut stream keeps what it decoded",
               BuildBmp(WithPalette(Fields(40, 3, 2, 8, kRle8, Bytes({2, 1, 0, 0, 0, 3, 2})),
                                    {0x000000, 0xFF0000, 0x00FF00})),
               3, 2, {kGreen, kBlack, kBlack, kRed, kRed, kBlack}});
  // The delta moves up 9 rows in a picture of 2. The run after it paints nothing, so the top pixel
  // stays black.
  v.push_back({"RLE8 delta past the top ends the picture",
               BuildBmp(WithPalette(Fields(40, 1, 2, 8, kRle8, Bytes({1, 1, 0, 2, 0, 9, 1, 1})), {0, 0xFF0000})),
               1, 2, {kBlack, kRed}});
  v.push_back({"RLE8 palette index past a short palette is black",
               BuildBmp(WithPalette(Fields(40, 2, 1, 8, kRle8, Bytes({1, 1, 1, 7, 0, 1})), {0, 0xFF0000}, 2)),
               2, 1, {kRed, kBlack}});
  return v;
}

TEST(BmpVariants, DecodeToExpectedPixels) {
  for (const Variant& variant : Variants()) {
    SCOPED_TRACE(variant.name);
    Bitmap32 bitmap;
    std::string reason;
    ASSERT_TRUE(DecodeBmp(variant.file, bitmap, reason)) << reason;
    // Checked before the pixels, since a 2 x 1 and a 1 x 2 bitmap could hold the same list.
    ASSERT_EQ(bitmap.Width(), variant.width);
    ASSERT_EQ(bitmap.Height(), variant.height);
    std::vector<Px> got;
    for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
      const TRGB32 p = bitmap.Pixels()[i];
      got.push_back({p.R, p.G, p.B, p.A});
    }
    EXPECT_EQ(got, variant.pixels);
  }
}

}  // namespace
}  // namespace vorlendaze::image::bmp

namespace vorlendaze::image::bmp {
namespace {

// A picture of 1000 rows that are all end-of-line but one: small stream, large bitmap,
// still within the stream-to-pixels bound.
TEST(BmpRleBound, AcceptsLargeMostlyEmptyPictures) {
  BmpFields fields = Fields(40, 1000, 1000, 8, kRle8, {});
  fields.palette = {0x000000, 0xFF0000};
  for (int row = 0; row < 999; ++row) fields.pixels.insert(fields.pixels.end(), {0, 0});
  // The 999 line ends lead from the bottom row to the top one, where two pixels are painted before
  // the end of the bitmap. The stream is 999 * 2 + 4 = 2002 bytes, which at 1024 pixels a byte
  // allows 2,050,048, above the 1,000,000 needed.
  fields.pixels.insert(fields.pixels.end(), {2, 1, 0, 1});
  Bitmap32 bitmap;
  std::string reason;
  ASSERT_TRUE(DecodeBmp(BuildBmp(fields), bitmap, reason)) << reason;
  EXPECT_EQ(bitmap.Pixels()[1].R, 255);  // top row, painted last
  EXPECT_EQ(bitmap.Pixels()[2].R, 0);
  // First pixel of the bottom row, which the stream passed over.
  EXPECT_EQ(bitmap.Pixels()[999 * 1000].R, 0);
}

TEST(BmpRleBound, RefusesABitmapOutgrowingItsStream) {
  // 1024 pixels per stream byte: 8 bytes carry 8192 pixels at most, beyond the 65536 always allowed.
  BmpFields fields = Fields(40, 256, 256, 8, kRle8, {0, 0, 0, 0, 0, 0, 0, 1});
  Bitmap32 bitmap;
  std::string reason;
  EXPECT_TRUE(DecodeBmp(BuildBmp(fields), bitmap, reason)) << reason;  // 65536: always allowed
  // One more column makes 257 * 256 = 65792 pixels, just past the fixed allowance, so the length
  // of the stream now decides.
  fields.width = 257;
  EXPECT_FALSE(DecodeBmp(BuildBmp(fields), bitmap, reason));
  EXPECT_EQ(reason, "RLE bitmap too large for its data");
  fields.pixels.resize(64, 0);  // 64 × 1024 falls just short of 257 × 256
  EXPECT_FALSE(DecodeBmp(BuildBmp(fields), bitmap, reason));
  // 66560 pixels are now allowed. The added zeros follow the end-of-bitmap code, so they add
  // length to the stream and no pixels.
  fields.pixels.resize(65, 0);  // 65 × 1024 covers it
  EXPECT_TRUE(DecodeBmp(BuildBmp(fields), bitmap, reason)) << reason;
}

}  // namespace
}  // namespace vorlendaze::image::bmp
