// The toolkit's one text font: 6 x 13 pixel cells embedded in the program (fixed_font_glyphs.cpp,
// made by tools/fixed_font), so text looks the same on every desktop and in the headless one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorlendaze::toolkit {

inline constexpr std::int32_t kFixedFontWidth = 6;
inline constexpr std::int32_t kFixedFontHeight = 13;
inline constexpr std::int32_t kFixedFontAscent = 11;  // rows above the baseline

struct FixedGlyph {
  char32_t code;
  // The cell's rows, top first; a row's pixels from the left, the first in the highest bit.
  std::array<std::uint8_t, kFixedFontHeight> rows;
};

// In ascending order of code.
extern const FixedGlyph kFixedGlyphs[];
extern const std::size_t kFixedGlyphCount;

// The character's glyph; the replacement character's (U+FFFD) for one the font does not carry,
// control characters among them.
const FixedGlyph& GlyphOf(char32_t code);

}  // namespace vorlendaze::toolkit
