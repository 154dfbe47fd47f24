// A label's caption: UTF-8 decoded, broken into lines, and drawn in the toolkit's font where
// its alignment and layout put it, on the headless desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/toolkit_fixture.h"
#include "toolkit/fixed_font.h"
#include "toolkit/text_lines.h"

namespace vorlendaze::testing {
namespace {

using namespace toolkit;

TEST(TextLines, Utf8IsDecodedAndEachFaultBecomesOneReplacementPerBrokenStart) {
  const struct {
    std::string bytes;
    std::u32string characters;
  } cases[] = {
      {"Screensaver.bmp", U"Screensaver.bmp"},
      {"caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D \xF0\x9F\x96\xBC", U"caf\u00E9 \u201Cx\u201D \U0001F5BC"},
      {"caf\xE9.bmp", U"caf\uFFFD.bmp"},               // Latin-1, not UTF-8
      {"\x80x\xBF", U"\uFFFDx\uFFFD"},                 // stray continuation bytes
      {"\xC0\xAF\xC1\xBF", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong forms
      {"\xE0\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},         // overlong three-byte form
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},         // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xF5\xFF", U"\uFFFD\uFFFD"},
      {"a\xE2\x80", U"a\uFFFD"},                       // cut short at the end
      {"\xE2\x80" "b", U"\uFFFD" "b"},                 // cut short by an ASCII byte
      {"\xF0\x9F\x96", U"\uFFFD"},
      {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.characters) << c.bytes;
}

TEST(TextLines, WrapAtSpacesIntoLinesThatFitCuttingOnlyWordsLongerThanALine) {
  const struct {
    std::u32string text;
    std::size_t columns;
    std::vector<std::u32string> lines;
  } cases[] = {
      {U"Cannot load picture", 40, {U"Cannot load picture"}},
      {U"Cannot load picture", 11, {U"Cannot load", U"picture"}},
      {U"Cannot load picture", 6, {U"Cannot", U"load", U"pictur", U"e"}},
      {U"ab cd", 5, {U"ab cd"}},  // exactly full
      {U"ab cd", 4, {U"ab", U"cd"}},
      {U"a /very/long/path b", 5, {U"a", U"/very", U"/long", U"/path", U"b"}},
      {U"a  b", 4, {U"a  b"}},  // spaces inside a line stay as they are
      {U"first\nsecond line", 20, {U"first", U"second line"}},
      {U"one\r\ntwo\rthree", 20, {U"one", U"two", U"three"}},
      {U"", 10, {U""}},
      {U"abc", 0, {U"a", U"b", U"c"}},  // narrower than one character: one a line
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextLines(c.text, c.columns), c.lines) << std::string(c.text.begin(), c.text.end()) << " in " << c.columns;
  }
  EXPECT_EQ(TextLines(U"no wrap without columns at all"), std::vector<std::u32string>{U"no wrap without columns at all"});
}

// A 60 x 40 form with an image below a label.
class TTextForm : public TForm {
 public:
  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;
  static const TFormClass& Class() {
    static const TFormClass c{"TTextForm",
                              R"(object TextForm: TTextForm
  Width = 60
  Height = 40
  BorderStyle = bsNone
  object Image1: TImage
  end
  object Label1: TLabel
    Left = 0
    Top = 0
    Width = 60
    Height = 40
    Alignment = taCenter
    Layout = tlCenter
    WordWrap = True
  end
end
)",
                              {},
                              {PublishField("Image1", &TTextForm::Image1), PublishField("Label1", &TTextForm::Label1)},
                              {}};
    return c;
  }
};

class LabelText : public ToolkitTest {
 protected:
  TTextForm* Shown(const std::string& caption) {
    Application->CreateForm(form);
    form->Label1->SetCaption(caption);
    form->Show();
    Application->ProcessMessages();
    return form;
  }
  const Bitmap32& Frame() const { return desktop.Windows().at(0).frame; }
  // The frame's pixels in a rectangle as rows of '#' (not white) and '.' (white).
  std::vector<std::string> Drawing(Rect area) const {
    std::vector<std::string> rows;
    for (int y = area.top; y < area.bottom; ++y) {
      std::string row;
      for (int x = area.left; x < area.right; ++x) row += Same(Frame().Row(y)[x], kWhite) ? '.' : '#';
      rows.push_back(row);
    }
    return rows;
  }
  // The glyph of `code` in `ink` at (x, y), and `paper` in the rest of its cell.
  ::testing::AssertionResult ShowsGlyph(int x, int y, char32_t code, TRGB32 ink = kBlack, TRGB32 paper = kWhite) const {
    const FixedGlyph& glyph = GlyphOf(code);
    for (int row = 0; row < kFixedFontHeight; ++row) {
      for (int column = 0; column < kFixedFontWidth; ++column) {
        const bool set = (glyph.rows[std::size_t(row)] & (0x80 >> column)) != 0;
        if (!Same(Frame().Row(y + row)[x + column], set ? ink : paper))
          return ::testing::AssertionFailure() << "U+" << std::hex << std::uint32_t(code) << std::dec << " at " << x << ","
                                               << y << ": pixel " << column << "," << row;
      }
    }
    return ::testing::AssertionSuccess();
  }
  // Pixels not white outside `area`.
  int InkOutside(Rect area) const {
    int ink = 0;
    for (int y = 0; y < Frame().Height(); ++y)
      for (int x = 0; x < Frame().Width(); ++x)
        if (!area.Contains({x, y}) && !Same(Frame().Row(y)[x], kWhite)) ++ink;
    return ink;
  }
  static void Fill(TImage& image, Rect bounds, TRGB32 colour) {
    image.SetBounds(bounds.left, bounds.top, bounds.Width(), bounds.Height());
    Bitmap32& b = image.Picture()->Bitmap()->Pixels();
    b.SetSize(bounds.Width(), bounds.Height());
    for (int y = 0; y < bounds.Height(); ++y)
      for (int x = 0; x < bounds.Width(); ++x) (*b.ScanLine(y))[x] = colour;
    image.Invalidate();
  }

  TTextForm* form = nullptr;
};

TEST_F(LabelText, OneCharacterIsDrawnUprightInTheMiddleAndNothingElse) {
  Shown("A");
  // (60 - 6) / 2 across, (40 - 13) / 2 down.
  const std::vector<std::string> a = {
      "......", "......", "..#...", ".#.#..", "#...#.", "#...#.", "#...#.",
      "#####.", "#...#.", "#...#.", "#...#.", "......", "......",
  };
  EXPECT_EQ(Drawing({27, 13, 33, 26}), a);
  EXPECT_EQ(InkOutside({27, 13, 33, 26}), 0);
  EXPECT_TRUE(ShowsGlyph(27, 13, U'A'));
}

TEST_F(LabelText, LinesAreWrappedToTheLabelAndEachCentredOnItsOwn) {
  Shown("");
  // 20 pixels: three characters a line, so "ab", "cd", "e"; each centred ("ab": (20 - 12) / 2
  // in), the three lines (39 pixels) in the middle of 40.
  form->Label1->SetBounds(10, 0, 20, 40);
  form->Label1->SetCaption("ab cd e");
  Application->ProcessMessages();
  EXPECT_TRUE(ShowsGlyph(14, 0, U'a'));
  EXPECT_TRUE(ShowsGlyph(20, 0, U'b'));
  EXPECT_TRUE(ShowsGlyph(14, 13, U'c'));
  EXPECT_TRUE(ShowsGlyph(20, 13, U'd'));
  EXPECT_TRUE(ShowsGlyph(17, 26, U'e'));
  EXPECT_EQ(InkOutside({14, 0, 26, 39}), 0);

  // Left and right, top and bottom.
  form->Label1->SetCaption("ab");
  form->Label1->SetAlignment(taLeftJustify);
  form->Label1->SetLayout(tlTop);
  Application->ProcessMessages();
  EXPECT_TRUE(ShowsGlyph(10, 0, U'a'));
  EXPECT_TRUE(ShowsGlyph(16, 0, U'b'));
  form->Label1->SetAlignment(taRightJustify);
  form->Label1->SetLayout(tlBottom);
  Application->ProcessMessages();
  EXPECT_TRUE(ShowsGlyph(18, 27, U'a'));
  EXPECT_TRUE(ShowsGlyph(24, 27, U'b'));
  EXPECT_EQ(InkOutside({18, 27, 30, 40}), 0);
}

// A picture's path in UTF-8 shows each character once; what the font lacks, and what is not
// UTF-8, shows the replacement character in one cell.
TEST_F(LabelText, Utf8CharactersShowOnceAndThoseTheFontLacksAsTheReplacementCharacter) {
  Shown("\xC3\xA9\xE4\xB8\xAD\xFF\x01");  // é, a CJK character, a byte that is not UTF-8, a control
  // Four cells centred: (60 - 24) / 2.
  EXPECT_TRUE(ShowsGlyph(18, 13, U'\u00E9'));
  EXPECT_TRUE(ShowsGlyph(24, 13, U'\uFFFD'));
  EXPECT_TRUE(ShowsGlyph(30, 13, U'\uFFFD'));
  EXPECT_TRUE(ShowsGlyph(36, 13, U'\uFFFD'));
  EXPECT_EQ(InkOutside({18, 13, 42, 26}), 0);
  EXPECT_EQ(&GlyphOf(U'\u4E2D'), &GlyphOf(U'\uFFFD'));
  EXPECT_NE(&GlyphOf(U'\u00E9'), &GlyphOf(U'\uFFFD'));
}

TEST_F(LabelText, TransparentLabelsDrawOnlyTheirTextOpaqueOnesTheFormColourAroundIt) {
  Shown("");
  Fill(*form->Image1, {0, 0, 60, 40}, kRed);
  form->Label1->SetCaption("x");
  form->Label1->Font()->SetColor(0xFF0000);  // $00BBGGRR: blue
  Application->ProcessMessages();
  EXPECT_TRUE(ShowsGlyph(27, 13, U'x', kBlue, kRed));
  EXPECT_TRUE(Same(Frame().Row(0)[0], kRed));
  form->Label1->SetTransparent(false);
  Application->ProcessMessages();
  EXPECT_TRUE(ShowsGlyph(27, 13, U'x', kBlue, kWhite));
  EXPECT_TRUE(Same(Frame().Row(0)[0], kWhite));
}

// Text too wide or too tall for its label is cut at the label's right and bottom edges: its
// start shows, nothing lands outside.
TEST_F(LabelText, TextThatDoesNotFitIsCutAtTheLabelsEdgesItsStartShowing) {
  Shown("");
  form->Label1->SetWordWrap(false);
  form->Label1->SetBounds(5, 5, 20, 10);
  form->Label1->SetCaption("HHHHHHHH");
  Application->ProcessMessages();
  EXPECT_EQ(InkOutside({5, 5, 25, 15}), 0);
  const std::vector<std::string> drawn = Drawing({5, 5, 25, 15});
  EXPECT_EQ(drawn[2], "#...#.#...#.#...#.#.");  // H's columns from the label's left edge
  EXPECT_EQ(drawn[9], "#...#.#...#.#...#.#.");
}

}  // namespace
}  // namespace vorlendaze::testing
