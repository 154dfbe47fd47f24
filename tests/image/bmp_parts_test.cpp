// Decoding a part of a picture gives exactly the pixels a whole decode gives there, for every
// encoding, for parts at odd columns (inside a byte of 1- and 4-bit rows), at the edges, and
// partly or wholly outside; and a picture file once opened is read from what was opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "image/bmp/bmp_reader.h"
#include "tests/support/bmp_builder.h"

namespace vorlendaze::image::bmp {
namespace {

using testing::BmpFields;
using testing::BuildBmp;

struct Picture {
  std::string name;
  std::vector<std::uint8_t> file;
};

// An RLE stream of random runs, literals, ends of line and deltas, some running past the right
// edge, often cut off in the middle of a literal: damaged, but decoded the same way whole or
// in parts.
std::vector<std::uint8_t> RleStream(std::mt19937& random, bool four_bits) {
  std::vector<std::uint8_t> s;
  const auto next = [&](unsigned below) { return unsigned(random() % below); };
  while (s.size() < 400) {
    const unsigned op = next(20);
    if (op < 8) {  // a run
      s.push_back(std::uint8_t(1 + next(20)));
      s.push_back(std::uint8_t(random()));
    } else if (op < 13) {  // literal pixels, padded to two bytes
      const unsigned count = 3 + next(20);
      s.push_back(0);
      s.push_back(std::uint8_t(count));
      const unsigned bytes = four_bits ? (count + 1) / 2 : count;
      for (unsigned i = 0; i < bytes + bytes % 2; ++i) s.push_back(std::uint8_t(random()));
    } else if (op < 18) {  // end of line
      s.push_back(0);
      s.push_back(0);
    } else {  // delta
      s.insert(s.end(), {0, 2, std::uint8_t(next(12)), std::uint8_t(next(2))});
    }
  }
  s.resize(s.size() - next(3));
  return s;
}

// Pictures of 29 × 13 pixels (odd sizes: rows end inside a byte and need padding) with bytes
// from a fixed random sequence.
std::vector<Picture> Pictures() {
  std::mt19937 random(2024);
  const auto bytes = [&](std::size_t count) {
    std::vector<std::uint8_t> out(count);
    for (auto& b : out) b = std::uint8_t(random());
    return out;
  };
  const auto palette = [&](int entries) {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(entries));
    for (auto& c : out) c = random() & 0xFFFFFF;
    return out;
  };
  const int w = 29, h = 13;
  const auto rows = [&](int bits) { return bytes(std::size_t((w * bits + 31) / 32 * 4 * h)); };
  const auto fields = [&](int bits, std::uint32_t compression, std::int32_t height, std::vector<std::uint8_t> pixels) {
    BmpFields f;
    f.width = w;
    f.height = height;
    f.bit_count = std::uint16_t(bits);
    f.compression = compression;
    f.pixels = std::move(pixels);
    if (bits <= 8) f.palette = palette(1 << bits);
    return f;
  };
  std::vector<Picture> p;
  for (int bits : {1, 4, 8, 16, 24, 32}) {
    p.push_back({std::to_string(bits) + "-bit bottom-up", BuildBmp(fields(bits, 0, h, rows(bits)))});
    p.push_back({std::to_string(bits) + "-bit top-down", BuildBmp(fields(bits, 0, -h, rows(bits)))});
  }
  {
    BmpFields masked = fields(16, 3, h, rows(16));
    masked.masks = {0xF800, 0x07E0, 0x001F};
    p.push_back({"16-bit 5-6-5 bit fields", BuildBmp(masked)});
  }
  for (int round = 0; round < 8; ++round) {
    p.push_back({"RLE8 stream " + std::to_string(round), BuildBmp(fields(8, 1, h, RleStream(random, false)))});
    p.push_back({"RLE4 stream " + std::to_string(round), BuildBmp(fields(4, 2, h, RleStream(random, true)))});
  }
  return p;
}

// The whole decode's pixels inside part, clipped to the picture.
Bitmap32 Cut(const Bitmap32& whole, const Rect& wanted) {
  const Rect part{std::max(wanted.left, 0), std::max(wanted.top, 0), std::min(wanted.right, whole.Width()),
                       std::min(wanted.bottom, whole.Height())};
  Bitmap32 cut;
  if (part.Width() <= 0 || part.Height() <= 0) return cut;
  cut.SetSize(part.Width(), part.Height());
  for (int y = part.top; y < part.bottom; ++y)
    for (int x = part.left; x < part.right; ++x) (*cut.ScanLine(y - part.top))[x - part.left] = whole.Row(y)[x];
  return cut;
}

bool SamePixels(const Bitmap32& a, const Bitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (std::size_t i = 0; i < a.PixelCount(); ++i) {
    const TRGB32 p = a.Pixels()[i], q = b.Pixels()[i];
    if (p.R != q.R || p.G != q.G || p.B != q.B || p.A != q.A) return false;
  }
  return true;
}

TEST(BmpParts, EveryPartDecodesAsTheWholeDoesThere) {
  for (const Picture& picture : Pictures()) {
    SCOPED_TRACE(picture.name);
    MemoryBytes source(picture.file);
    BmpPicture bmp;
    std::string reason;
    ASSERT_TRUE(bmp.Open(source, reason)) << reason;
    Bitmap32 whole;
    ASSERT_TRUE(DecodeBmp(picture.file, whole, reason)) << reason;
    ASSERT_EQ(whole.Width(), 29);
    // Edges of parts: outside on either side, every column of the first bytes, the last ones.
    const std::vector<int> columns = {-5, 0, 1, 2, 3, 5, 7, 8, 9, 14, 27, 28, 29, 40};
    const std::vector<int> rows = {-2, 0, 1, 6, 12, 13, 20};
    for (int left : columns)
      for (int right : columns)
        for (int top : rows)
          for (int bottom : rows) {
            if (right <= left || bottom <= top) continue;
            const Rect part{left, top, right, bottom};
            Bitmap32 decoded;
            ASSERT_TRUE(bmp.Decode(part, decoded, reason)) << reason;
            ASSERT_TRUE(SamePixels(decoded, Cut(whole, part)))
                << "part " << left << ", " << top << " to " << right << ", " << bottom;
          }
  }
}

// Rows so wide that a decode reads them a few at a time (64 KiB a read: here 4, 4, 4 and 3
// rows of 15,000 bytes), bottom-up and top-down: each gives what the row read on its own gives.
TEST(BmpParts, WideRowsReadManyAtATimeDecodeAsOneByOne) {
  std::mt19937 random(7);
  for (const int bits : {24, 1}) {
    for (const std::int32_t height : {15, -15}) {
      const std::int32_t width = bits == 24 ? 5000 : 120000;
      BmpFields fields;
      fields.width = width;
      fields.height = height;
      fields.bit_count = std::uint16_t(bits);
      if (bits == 1) fields.palette = {0x102030, 0xF0E0D0};
      fields.pixels.resize(std::size_t((std::int64_t(width) * bits + 31) / 32 * 4 * 15));
      for (auto& b : fields.pixels) b = std::uint8_t(random());
      const std::vector<std::uint8_t> file = BuildBmp(fields);
      SCOPED_TRACE(std::to_string(bits) + " bits, height " + std::to_string(height));
      MemoryBytes source(file);
      BmpPicture bmp;
      std::string reason;
      ASSERT_TRUE(bmp.Open(source, reason)) << reason;
      Bitmap32 whole;
      ASSERT_TRUE(bmp.DecodeAll(whole, reason)) << reason;
      for (std::int32_t y = 0; y < 15; ++y) {
        Bitmap32 row;
        ASSERT_TRUE(bmp.Decode(Rect{0, y, width, y + 1}, row, reason)) << reason;
        ASSERT_TRUE(SamePixels(row, Cut(whole, Rect{0, y, width, y + 1}))) << "row " << y;
      }
    }
  }
}

// A re-read decodes into the bitmap of the last read: same size, same memory, and every pixel
// what a fresh decode gives, also where an RLE stream skips pixels or ends early.
TEST(BmpParts, ABitmapOfThePartsSizeIsDecodedIntoInPlace) {
  for (const Picture& picture : Pictures()) {
    SCOPED_TRACE(picture.name);
    MemoryBytes source(picture.file);
    BmpPicture bmp;
    std::string reason;
    ASSERT_TRUE(bmp.Open(source, reason)) << reason;
    for (const Rect part : {Rect{0, 0, 29, 13}, Rect{3, 1, 20, 9}}) {
      Bitmap32 fresh, reused;
      ASSERT_TRUE(bmp.Decode(part, fresh, reason)) << reason;
      ASSERT_TRUE(reused.SetSize(part.Width(), part.Height()));
      std::fill_n(reused.Pixels(), reused.PixelCount(), TRGB32{0xAB, 0xCD, 0xEF, 0x12});
      const TRGB32* memory = reused.Pixels();
      ASSERT_TRUE(bmp.Decode(part, reused, reason)) << reason;
      EXPECT_EQ(reused.Pixels(), memory) << "new memory for a bitmap of the same size";
      EXPECT_TRUE(SamePixels(reused, fresh)) << "part " << part.left << ", " << part.top;
    }
  }
}

}  // namespace
}  // namespace vorlendaze::image::bmp
