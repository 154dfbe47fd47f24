/*
 * Paints text straight into the frame buffer, walking lines, characters, glyph rows and bits.
 * Positions come from the whole area, while the clip only limits which pixels are written, so
 * repainting a part puts the text in the same place.
 */
#include "toolkit/text_paint.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "toolkit/fixed_font.h"

namespace vorlendaze::toolkit {
namespace {

// How far into `room` pixels something of `size` pixels starts: never before the start.
std::int64_t Offset(std::int64_t room, std::int64_t size, bool centred, bool at_end) {
  const std::int64_t spare = std::max<std::int64_t>(room - size, 0);
  return at_end ? spare : centred ? spare / 2 : 0;
}

}  // namespace

void PaintTextLines(const platform::Surface& surface, const platform::Rect& clip, const platform::Rect& area,
                    const std::vector<std::u32string>& lines, TRGB32 colour, TAlignment alignment, TTextLayout layout) {
  // Every write below stays inside this rectangle, which includes the surface's own bounds.
  const platform::Rect drawn = area.Intersect(clip).Intersect({0, 0, surface.width, surface.height});
  if (drawn.Empty()) return;
  // Counted in 64 bits, as are the positions, so very long text cannot overflow them.
  const std::int64_t block = std::int64_t(lines.size()) * kFixedFontHeight;
  std::int64_t top = area.top + Offset(area.Height(), block, layout == tlCenter, layout == tlBottom);
  for (const std::u32string& line : lines) {
    const std::int64_t width = std::int64_t(line.size()) * kFixedFontWidth;
    std::int64_t left = area.left + Offset(area.Width(), width, alignment == taCenter, alignment == taRightJustify);
    // Clamping here keeps y - top a valid glyph row; for a line wholly above the drawn part,
    // first_row passes last_row and nothing is painted.
    const std::int64_t first_row = std::max<std::int64_t>(drawn.top, top);
    const std::int64_t last_row = std::min<std::int64_t>(drawn.bottom, top + kFixedFontHeight);
    for (char32_t c : line) {
      if (left >= drawn.right) break;
      // Characters wholly to the left are skipped, but left still advances past them.
      if (left + kFixedFontWidth > drawn.left) {
        const FixedGlyph& glyph = GlyphOf(c);
        for (std::int64_t y = first_row; y < last_row; ++y) {
          const std::uint8_t bits = glyph.rows[std::size_t(y - top)];
          if (bits == 0) continue;
          TRGB32* row = surface.pixels + std::size_t(y) * std::size_t(surface.stride);
          for (std::int32_t x = 0; x < kFixedFontWidth; ++x) {
            const std::int64_t at = left + x;
            // The highest bit is the leftmost pixel, and a glyph cut by an edge is tested pixel by
            // pixel.
            if ((bits & (0x80 >> x)) != 0 && at >= drawn.left && at < drawn.right) row[at] = colour;
          }
        }
      }
      left += kFixedFontWidth;
    }
    top += kFixedFontHeight;
    if (top >= drawn.bottom) break;
  }
}

}  // namespace vorlendaze::toolkit
