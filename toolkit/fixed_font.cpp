/*
 * Finds a character's glyph by binary search, so a table out of code order would give wrong
 * glyphs.
 */
#include "toolkit/fixed_font.h"

#include <algorithm>

namespace vorlendaze::toolkit {

const FixedGlyph& GlyphOf(char32_t code) {
  const FixedGlyph* end = kFixedGlyphs + kFixedGlyphCount;
  const auto by_code = [](const FixedGlyph& glyph, char32_t c) { return glyph.code < c; };
  const FixedGlyph* found = std::lower_bound(kFixedGlyphs, end, code, by_code);
  // For a code not in the table, the search stops at the next higher glyph, or at end, which must
  // not be read.
  if (found != end && found->code == code) return *found;
  return *std::lower_bound(kFixedGlyphs, end, U'\uFFFD', by_code);  // the tool makes sure it is there
}

}  // namespace vorlendaze::toolkit
