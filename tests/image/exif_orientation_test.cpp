// EXIF orientation: found in either byte order past other tags, 1 for anything missing, out
// of range or lying about its offsets; and the mapping between stored and upright pixels.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "image/jpeg/exif_orientation.h"
#include "image/jpeg/orientation.h"

namespace vorlendaze::image::jpeg {
namespace {

// An APP1 body: "Exif", a TIFF header in the byte order given, IFD0 with the entries given
// (tag, type, count, value) at offset ifd; the header says declared_ifd when given.
std::vector<std::uint8_t> Exif(bool big, std::vector<std::array<std::uint32_t, 4>> entries, std::uint32_t ifd = 8,
                               std::uint32_t declared_ifd = 0) {
  std::vector<std::uint8_t> b = {'E', 'x', 'i', 'f', 0, 0};
  const auto put16 = [&](std::uint32_t v) {
    if (big) b.insert(b.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    else b.insert(b.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  const auto put32 = [&](std::uint32_t v) {
    if (big) { put16(v >> 16); put16(v & 0xFFFF); } else { put16(v & 0xFFFF); put16(v >> 16); }
  };
  b.push_back(big ? 'M' : 'I');
  b.push_back(big ? 'M' : 'I');
  put16(42);
  put32(declared_ifd != 0 ? declared_ifd : ifd);
  while (b.size() < 6 + ifd) b.push_back(0);
  put16(std::uint32_t(entries.size()));
  for (const auto& e : entries) {
    put16(e[0]);
    put16(e[1]);
    put32(e[2]);
    if (e[1] == 3) { put16(e[3]); put16(0); } else { put32(e[3]); }
  }
  put32(0);
  return b;
}

TEST(ExifOrientation, ReadsTheTagOrGivesOne) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> app1;
    int orientation;
  };
  std::vector<Case> cases;
  for (std::uint32_t v = 1; v <= 8; ++v) {
    cases.push_back({"little-endian", Exif(false, {{0x0100, 4, 1, 640}, {0x0112, 3, 1, v}}), int(v)});
    cases.push_back({"big-endian", Exif(true, {{0x0112, 3, 1, v}}, 26), int(v)});
  }
  auto cut = Exif(false, {{0x0100, 4, 1, 640}, {0x0112, 3, 1, 6}});
  cut.resize(cut.size() - 10);
  cases.insert(cases.end(), {
      {"0", Exif(false, {{0x0112, 3, 1, 0}}), 1},
      {"9", Exif(true, {{0x0112, 3, 1, 9}}), 1},
      {"a LONG, not a SHORT", Exif(false, {{0x0112, 4, 1, 6}}), 1},
      {"no orientation tag", Exif(true, {{0x0100, 4, 1, 6}}), 1},
      {"IFD past the end", Exif(false, {{0x0112, 3, 1, 6}}, 8, 0xFFFFFFF0u), 1},
      {"IFD in the middle of the entries", Exif(false, {{0x0112, 3, 1, 6}}, 8, 9), 1},
      {"entries cut off", cut, 1},
      {"not Exif", {'J', 'F', 'I', 'F', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0}, 1},
      {"empty", {}, 1},
  });
  for (const Case& c : cases) EXPECT_EQ(ExifOrientation(c.app1), c.orientation) << c.what << " " << c.orientation;
}

TEST(Orientation, StoredAndUprightPointsAreInverse) {
  const Size stored{7, 4};
  for (int o = 1; o <= 8; ++o) {
    const Size upright = UprightSize(o, stored);
    EXPECT_EQ(upright, (o >= 5 ? Size{4, 7} : stored)) << o;
    for (std::int32_t y = 0; y < upright.height; ++y) {
      for (std::int32_t x = 0; x < upright.width; ++x) {
        const Point s = StoredPoint(o, stored, {x, y});
        ASSERT_TRUE(s.x >= 0 && s.x < stored.width && s.y >= 0 && s.y < stored.height) << o;
        ASSERT_EQ(UprightPoint(o, stored, s), (Point{x, y})) << o;
        // StoredPart of one pixel is that pixel.
        ASSERT_EQ(StoredPart(o, stored, {x, y, x + 1, y + 1}), (Rect{s.x, s.y, s.x + 1, s.y + 1})) << o;
      }
    }
  }
  // Orientation 6 (a quarter turn clockwise to stand upright): stored row 0 is the upright
  // right-hand column, top to bottom.
  EXPECT_EQ(UprightPoint(6, stored, {0, 0}), (Point{3, 0}));
  EXPECT_EQ(UprightPoint(6, stored, {6, 0}), (Point{3, 6}));
  EXPECT_EQ(UprightPoint(8, stored, {0, 0}), (Point{0, 6}));
}

}  // namespace
}  // namespace vorlendaze::image::jpeg
