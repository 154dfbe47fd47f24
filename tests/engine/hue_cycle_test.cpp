// The fast hue pass against the literal one, pass after pass, in each of its strategies.
#include "engine/hue_cycle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/hue_tables.h"
#include "tests/support/pixels.h"

namespace vorlendaze {
namespace {

enum class Alpha { kOpaque, kZero, kPerPixel };

std::uint8_t AlphaAt(Alpha alpha, int x, int y) {
  switch (alpha) {
    case Alpha::kOpaque: return 0xFF;
    case Alpha::kZero: return 0;
    case Alpha::kPerPixel: return std::uint8_t((x * 7) ^ (y * 13));
  }
  return 0;
}

// Colourful bands in which every colour repeats a few times: far fewer colours than pixels.
Bitmap32 SmoothPicture(int width, int height, Alpha alpha) {
  Bitmap32 bitmap;
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    TRGB32* row = *bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[x] = {std::uint8_t((x + y) / 4 * 3), std::uint8_t(y / 2 * 7), std::uint8_t(x / 2 * 5),
                AlphaAt(alpha, x, y)};
    }
  }
  return bitmap;
}

// About one colour per pixel.
Bitmap32 NoisePicture(int width, int height, Alpha alpha) {
  std::mt19937 random(std::uint32_t(width * 31 + height));
  Bitmap32 bitmap;
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    TRGB32* row = *bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = random();
      row[x] = {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), AlphaAt(alpha, x, y)};
    }
  }
  return bitmap;
}

// Empty when equal, else where they first differ.
std::string Difference(const Bitmap32& fast, const Bitmap32& literal) {
  if (fast.Width() != literal.Width() || fast.Height() != literal.Height()) return "sizes differ";
  for (std::size_t i = 0; i < fast.PixelCount(); ++i) {
    const TRGB32 a = fast.Pixels()[i], b = literal.Pixels()[i];
    if (std::memcmp(&a, &b, sizeof a) != 0) {
      return "pixel " + std::to_string(i) + ": BGRA " + std::to_string(a.B) + "," +
             std::to_string(a.G) + "," + std::to_string(a.R) + "," + std::to_string(a.A) +
             " != " + std::to_string(b.B) + "," + std::to_string(b.G) + "," +
             std::to_string(b.R) + "," + std::to_string(b.A);
    }
  }
  return "";
}

// Runs passes on both bitmaps, the fast one through cycle, comparing after each pass.
void RunSideBySide(HueCycle& cycle, Bitmap32& fast, Bitmap32& literal, int passes) {
  for (int pass = 1; pass <= passes; ++pass) {
    cycle.Pass(fast);
    HuePassLiteral(literal);
    const std::string difference = Difference(fast, literal);
    ASSERT_EQ(difference, "") << "pass " << pass;
  }
}

TEST(HueCycle, EveryColourMatchesTheLiteralPass) {
  // 4096 × 4096 pixels hold each colour once; A varies. Later passes meet the colours
  // that passes produce, fewer and repeated.
  Bitmap32 fast;
  fast.SetSize(4096, 4096);
  TRGB32* pixels = fast.Pixels();
  for (std::uint32_t c = 0; c < (1u << 24); ++c) {
    pixels[c] = {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), std::uint8_t(c * 37 >> 5)};
  }
  Bitmap32 literal = fast;
  HueCycle cycle;
  RunSideBySide(cycle, fast, literal, 3);
}

// The precompute room decides the strategy for these pictures (12545 colours at first, asserted
// below, since the rooms are sized from it): with
// the default room the colours of a whole cycle fit; with room for a few passes the rest is
// worked out pass by pass; with room for one, the palette steps once per pass; without,
// and for noise, pixels are mapped one by one.
struct StrategyCase {
  const char* name;
  std::function<Bitmap32(int, int)> picture;
  std::size_t precompute_bytes;
};

void PrintTo(const StrategyCase& c, std::ostream* os) { *os << c.name; }

class HueCycleStrategy : public ::testing::TestWithParam<StrategyCase> {};

// Past a whole cycle without a re-read, then an outside write, then a bitmap of another size.
TEST_P(HueCycleStrategy, MatchesLiteralThroughWritesAndResizes) {
  const StrategyCase& c = GetParam();
  HueCycle cycle(c.precompute_bytes);
  Bitmap32 fast = c.picture(257, 130);
  if (c.precompute_bytes != 0) {
    ASSERT_EQ(::vorlendaze::testing::DistinctColours(fast), 12545u) << "the rooms above are sized for this many colours";
  }
  Bitmap32 literal = fast;
  RunSideBySide(cycle, fast, literal, 99);

  for (Bitmap32* bitmap : {&fast, &literal}) {
    (*bitmap->ScanLine(17))[3] = {10, 200, 30, 99};
    (*bitmap->ScanLine(129))[256] = {0, 24, 1, 7};
  }
  RunSideBySide(cycle, fast, literal, 21);

  fast = c.picture(131, 77);
  literal = fast;
  RunSideBySide(cycle, fast, literal, 30);
}

// A re-read of the same file gives the pixels analysed last: the analysis is kept and the
// cycle starts again from it, with the states a fresh analysis gives. Other pixels (one pixel,
// or only the one A of an evenly transparent picture) or another size are analysed afresh.
TEST_P(HueCycleStrategy, RereadKeepsTheAnalysisOnlyForTheSamePixels) {
  const StrategyCase& c = GetParam();
  const Bitmap32 file = c.picture(257, 130);
  const bool palette = c.precompute_bytes > 0;  // the strategies without one analyse each read
  HueCycle cycle(c.precompute_bytes);
  Bitmap32 fast = file, literal = file;
  RunSideBySide(cycle, fast, literal, 70);
  ASSERT_EQ(cycle.Analyses(), 1u);
  for (int read = 2; read <= 3; ++read) {
    fast = file;
    literal = file;
    HueCycle fresh(c.precompute_bytes);
    Bitmap32 fresh_bitmap = file;
    for (int pass = 1; pass <= 70; ++pass) {
      cycle.Pass(fast);
      fresh.Pass(fresh_bitmap);
      HuePassLiteral(literal);
      ASSERT_EQ(Difference(fast, fresh_bitmap), "") << "read " << read << ", pass " << pass << " against a fresh analysis";
      ASSERT_EQ(Difference(fast, literal), "") << "read " << read << ", pass " << pass;
    }
    EXPECT_EQ(cycle.Analyses(), palette ? 1u : std::uint64_t(read)) << "read " << read;
  }

  // Where A varies from pixel to pixel each pixel keeps its own through the passes, and a
  // changed A is no change to the colours analysed.
  bool one_alpha = true;
  for (std::size_t i = 0; i < file.PixelCount(); ++i) one_alpha = one_alpha && file.Pixels()[i].A == file.Pixels()[0].A;
  struct Change {
    const char* what;
    std::function<void(Bitmap32&)> apply;
    bool other_colours;
    bool apply_keeps_colours = false;
  };
  const Change changes[] = {
      {"the last pixel", [](Bitmap32& b) { (*b.ScanLine(b.Height() - 1))[b.Width() - 1].G ^= 1; }, true},
      {"the first pixel's A", [](Bitmap32& b) { (*b.ScanLine(0))[0].A ^= 0x80; }, one_alpha, true},
      {"the same pixel count, other shape", [&](Bitmap32& b) { b = c.picture(130, 257); }, true},
      {"another size", [&](Bitmap32& b) { b = c.picture(100, 60); }, true},
  };
  bool analysis_of_file = true;
  for (const Change& change : changes) {
    // Back to the file, then the changed one, each compared with the last analysis.
    for (bool changed : {false, true}) {
      fast = file;
      if (changed) change.apply(fast);
      literal = fast;
      const std::uint64_t before = cycle.Analyses();
      RunSideBySide(cycle, fast, literal, 3);
      const bool other = changed ? change.other_colours : !analysis_of_file;
      EXPECT_EQ(cycle.Analyses(), before + (!palette || other ? 1 : 0)) << change.what << (changed ? "" : ": the file again");
      // An analysis of the file with one A changed has the file's colours, A apart, and so
      // knows the file again.
      if (other) analysis_of_file = !changed || change.apply_keeps_colours;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Strategies, HueCycleStrategy,
    ::testing::Values(
        StrategyCase{"PrecomputedOpaque", [](int w, int h) { return SmoothPicture(w, h, Alpha::kOpaque); },
                     HueCycle::kDefaultPrecomputeBytes},
        StrategyCase{"PrecomputedAlphaPerPixel", [](int w, int h) { return SmoothPicture(w, h, Alpha::kPerPixel); },
                     HueCycle::kDefaultPrecomputeBytes},
        StrategyCase{"RingOfSomePassesOpaque", [](int w, int h) { return SmoothPicture(w, h, Alpha::kOpaque); },
                     8 * 12545 * 4},
        StrategyCase{"RingOfSomePassesAlphaPerPixel", [](int w, int h) { return SmoothPicture(w, h, Alpha::kPerPixel); },
                     8 * 12545 * 4},
        StrategyCase{"PaletteStepZeroAlpha", [](int w, int h) { return SmoothPicture(w, h, Alpha::kZero); },
                     2 * 12545 * 4},
        StrategyCase{"PaletteStepAlphaPerPixel", [](int w, int h) { return SmoothPicture(w, h, Alpha::kPerPixel); },
                     2 * 12545 * 4},
        StrategyCase{"PerPixelForLackOfRoom", [](int w, int h) { return SmoothPicture(w, h, Alpha::kPerPixel); }, 0},
        StrategyCase{"PerPixelOpaque", [](int w, int h) { return NoisePicture(w, h, Alpha::kOpaque); }, 0},
        StrategyCase{"PerPixelAlphaPerPixel", [](int w, int h) { return NoisePicture(w, h, Alpha::kPerPixel); }, 0}),
    [](const ::testing::TestParamInfo<StrategyCase>& info) { return std::string(info.param.name); });

// A pass may leave its pixels pending, to be written where the bitmap is shown; every way of
// reading the bitmap must see them, late as well as at once.
struct Reader {
  const char* name;
  std::function<Bitmap32(Bitmap32&)> read;
};

Bitmap32 SameSize(const Bitmap32& bitmap) {
  Bitmap32 seen;
  seen.SetSize(bitmap.Width(), bitmap.Height());
  return seen;
}

const Reader kReaders[] = {
    {"rows", [](Bitmap32& b) {
       const Bitmap32& read = b;
       Bitmap32 seen = SameSize(b);
       for (int y = 0; y < b.Height(); ++y) std::memcpy(*seen.ScanLine(y), read.Row(y), std::size_t(b.Width()) * 4);
       return seen;
     }},
    {"row parts into a frame", [](Bitmap32& b) {
       Bitmap32 seen = SameSize(b);
       const int split = b.Width() / 3;
       for (int y = 0; y < b.Height(); ++y) {
         b.CopyRowPart(y, split, b.Width() - split, *seen.ScanLine(y) + split);
         b.CopyRowPart(y, 0, split, *seen.ScanLine(y));
       }
       return seen;
     }},
    {"scan lines", [](Bitmap32& b) {
       Bitmap32 seen = SameSize(b);
       for (int y = 0; y < b.Height(); ++y) std::memcpy(*seen.ScanLine(y), *b.ScanLine(y), std::size_t(b.Width()) * 4);
       return seen;
     }},
    {"copied", [](Bitmap32& b) { return Bitmap32(b); }},
    {"moved away and back", [](Bitmap32& b) {
       Bitmap32 away = std::move(b);
       b = std::move(away);
       return Bitmap32(b);
     }},
    {"grown", [](Bitmap32& b) {
       Bitmap32 grown = std::move(b);
       grown.SetSize(grown.Width() + 1, grown.Height());
       Bitmap32 seen;
       seen.SetSize(grown.Width() - 1, grown.Height());
       for (int y = 0; y < seen.Height(); ++y) std::memcpy(*seen.ScanLine(y), grown.Row(y), std::size_t(seen.Width()) * 4);
       b = seen;
       return seen;
     }},
};

TEST_P(HueCycleStrategy, EveryReaderSeesThePassJustMade) {
  const StrategyCase& c = GetParam();
  for (const Reader& reader : kReaders) {
    SCOPED_TRACE(reader.name);
    HueCycle cycle(c.precompute_bytes);
    Bitmap32 fast = c.picture(257, 130);
    Bitmap32 literal = fast;
    // Past a whole cycle, the ring's slots taking turns where the room is small.
    for (int pass = 1; pass <= 75; ++pass) {
      cycle.Pass(fast);
      HuePassLiteral(literal);
      ASSERT_EQ(Difference(reader.read(fast), literal), "") << "pass " << pass;
    }
  }
}

TEST_P(HueCycleStrategy, PendingPixelsOutlastTheRingMovingOnAndTheCycle) {
  const StrategyCase& c = GetParam();
  Bitmap32 a = c.picture(64, 48), b = c.picture(31, 90);
  Bitmap32 literal_a = a, literal_b = b;
  {
    HueCycle cycle(c.precompute_bytes);
    // Each read only after the other bitmap's pass, which analyses afresh into the same memory.
    for (int pass = 1; pass <= 5; ++pass) {
      cycle.Pass(a);
      HuePassLiteral(literal_a);
      cycle.Pass(b);
      HuePassLiteral(literal_b);
      ASSERT_EQ(Difference(a, literal_a), "") << "pass " << pass;
    }
    // A bitmap gone while its pixels are pending leaves the cycle nothing to write into.
    {
      Bitmap32 gone = c.picture(20, 20);
      cycle.Pass(gone);
    }
    cycle.Pass(a);
    HuePassLiteral(literal_a);
    // Written over while pending: the copy is what it holds, analysed as new.
    Bitmap32 picture = c.picture(40, 40);
    a = picture;
    literal_a = picture;
    ASSERT_EQ(Difference(a, literal_a), "");
    cycle.Pass(a);
    HuePassLiteral(literal_a);
  }
  // The cycle gone: its last pass's pixels are in the bitmap.
  EXPECT_EQ(Difference(a, literal_a), "");
  EXPECT_EQ(Difference(b, literal_b), "");
}

TEST(HueCycle, ExtremeShapes) {
  const std::pair<int, int> sizes[] = {{1, 1}, {70001, 1}, {1, 70001}, {2, 3}};
  for (auto [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    HueCycle cycle;
    Bitmap32 fast = SmoothPicture(width, height, Alpha::kPerPixel);
    Bitmap32 literal = fast;
    RunSideBySide(cycle, fast, literal, 75);
  }
}

TEST(HueCycle, SwitchesBetweenPicturesOfEveryKind) {
  HueCycle cycle;
  Bitmap32 pictures[] = {SmoothPicture(64, 48, Alpha::kOpaque), NoisePicture(300, 200, Alpha::kZero),
                         SmoothPicture(300, 10, Alpha::kPerPixel), NoisePicture(5, 5, Alpha::kPerPixel)};
  Bitmap32 literals[] = {pictures[0], pictures[1], pictures[2], pictures[3]};
  // One cycle taking turns between the bitmaps: each is new to it every time.
  for (int pass = 1; pass <= 12; ++pass) {
    SCOPED_TRACE(pass);
    RunSideBySide(cycle, pictures[pass % 4], literals[pass % 4], 1);
  }
}

// Colours that one pass makes alike share a palette number: a re-read in which such colours
// trade places shows what the passes show for them, exactly, without a new analysis; one in
// which a colour takes the place of one that a pass makes different is analysed again.
TEST(HueCycle, ColoursOnePassMakesAlikeShareTheirCycle) {
  const HueTables& tables = HueTables::Get();
  // Two colours one pass makes alike, and a third of the same extremes that it does not.
  std::uint32_t alike[2] = {0, 0}, other = 0;
  for (std::uint32_t g = 1; g < 255 && alike[1] == 0; ++g) {
    const std::uint32_t a = 0xF00000u | (g << 8) | 0x10u, b = a + 0x100u;
    if (tables.Pass(a) == tables.Pass(b)) alike[0] = a, alike[1] = b;
  }
  ASSERT_NE(alike[1], 0u);
  for (std::uint32_t g = 1; g < 255 && other == 0; ++g) {
    const std::uint32_t c = 0xF00000u | (g << 8) | 0x10u;
    if (tables.Pass(c) != tables.Pass(alike[0])) other = c;
  }
  for (const Alpha alpha : {Alpha::kOpaque, Alpha::kPerPixel}) {
    SCOPED_TRACE(alpha == Alpha::kOpaque ? "opaque" : "A per pixel");
    const auto picture = [&](std::uint32_t first, std::uint32_t second) {
      Bitmap32 bitmap = SmoothPicture(40, 30, alpha);
      for (int y = 0; y < 30; ++y) {
        TRGB32* row = *bitmap.ScanLine(y);
        const std::uint8_t a = row[0].A;
        row[0] = std::bit_cast<TRGB32>((y % 2 ? first : second) | std::uint32_t(a) << 24);
        row[1] = std::bit_cast<TRGB32>((y % 2 ? second : first) | std::uint32_t(a) << 24);
      }
      return bitmap;
    };
    HueCycle cycle;
    Bitmap32 fast = picture(alike[0], alike[1]), literal = fast;
    RunSideBySide(cycle, fast, literal, 70);
    fast = picture(alike[1], alike[0]);
    literal = fast;
    RunSideBySide(cycle, fast, literal, 70);
    EXPECT_EQ(cycle.Analyses(), 1u) << "colours a pass makes alike, trading places";
    fast = picture(other, alike[0]);
    literal = fast;
    RunSideBySide(cycle, fast, literal, 70);
    EXPECT_EQ(cycle.Analyses(), 2u) << "a colour a pass makes different";
  }
}

// Pixels tagged as the content analysed start the cycle again at once; tagged pixels written
// after tagging, or others, are looked at (and, changed, analysed again): exact either way.
TEST(HueCycle, ContentTaggedAsAnalysedIsKnownAtOnce) {
  const Bitmap32 file = SmoothPicture(64, 40, Alpha::kOpaque);
  HueCycle cycle;
  Bitmap32 fast = file, literal = file;
  fast.TagContent(7);
  RunSideBySide(cycle, fast, literal, 70);
  struct Read {
    const char* what;
    std::uint64_t tag;
    bool edit_after_tagging;
    std::uint64_t analyses;
  } const reads[] = {{"tagged again", 7, false, 1}, {"untagged", 0, false, 1}, {"another tag", 9, false, 1},
                     {"edited after tagging", 9, true, 2}};
  for (const Read& read : reads) {
    fast = file;
    fast.TagContent(read.tag);
    if (read.edit_after_tagging) (*fast.ScanLine(0))[0].G ^= 1;
    literal = fast;
    RunSideBySide(cycle, fast, literal, 70);
    EXPECT_EQ(cycle.Analyses(), read.analyses) << read.what;
  }
}

TEST(HueCycle, RereadEverySeventyFirstPassRepeatsTheCycle) {
  const Bitmap32 file = SmoothPicture(120, 90, Alpha::kOpaque);
  HueCycle cycle;
  PassCadence cadence;
  Bitmap32 bitmap = file;
  Bitmap32 literal = file;
  Bitmap32 first_pass;
  for (int pass = 1; pass <= 142; ++pass) {
    if (cadence.NextPassRereads()) {
      bitmap = file;
      literal = file;
    }
    cycle.Pass(bitmap);
    HuePassLiteral(literal);
    ASSERT_EQ(Difference(bitmap, literal), "") << "pass " << pass;
    if (pass == 1) first_pass = bitmap;
    if (pass == 71 || pass == 142) {
      ASSERT_EQ(Difference(bitmap, first_pass), "") << "pass " << pass;
    }
  }
}

// A pass over an empty bitmap touches no memory (the sanitizer build checks) and leaves the
// cycle working: before a picture, between two, and on the bitmap it emptied.
TEST(HueCycle, EmptyBitmapPassesWithoutHarm) {
  HueCycle cycle;
  Bitmap32 empty;
  cycle.Pass(empty);
  cycle.Pass(empty);
  Bitmap32 fast = SmoothPicture(3, 3, Alpha::kOpaque);
  Bitmap32 literal = fast;
  RunSideBySide(cycle, fast, literal, 2);
  fast.SetSize(0, 0);
  cycle.Pass(fast);
  fast = SmoothPicture(5, 4, Alpha::kPerPixel);
  literal = fast;
  RunSideBySide(cycle, fast, literal, 3);
}

}  // namespace
}  // namespace vorlendaze
