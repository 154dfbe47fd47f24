/*
 * Turns palette numbers into pixels, by streaming stores for large bitmaps and a plain loop
 * otherwise. Streaming that returns false has written nothing, so the loop then starts from the
 * first pixel.
 */
#include "engine/palette_pixels.h"

#include <bit>

namespace vorlendaze {

void WritePixelsFromPalette(const std::uint32_t* colours, const std::uint32_t* numbers, TRGB32* pixels,
                            std::size_t count, std::uint32_t keep) {
  // A nonzero keep needs the old pixels, which streaming never reads.
  if (keep == 0 && count >= detail::kStreamFromPixels && detail::WritePixelsStreaming(colours, numbers, pixels, count))
    return;
  detail::WritePixelsFromPalettePortable(colours, numbers, pixels, count, keep);
}

void WritePixelsFromPalettePart(const std::uint32_t* colours, const std::uint32_t* numbers, TRGB32* pixels,
                                std::size_t count, std::size_t bitmap_count) {
  // The bitmap's size decides, not the part's: a 1920-pixel row of a 1920 × 1080 bitmap qualifies.
  if (bitmap_count >= detail::kStreamFromPixels && detail::WritePixelsStreaming(colours, numbers, pixels, count))
    return;
  detail::WritePixelsFromPalettePortable(colours, numbers, pixels, count, 0);
}

namespace detail {

void WritePixelsFromPalettePortable(const std::uint32_t* colours, const std::uint32_t* numbers, TRGB32* pixels,
                                    std::size_t count, std::uint32_t keep) {
  if (keep == 0) {
    for (std::size_t i = 0; i < count; ++i) pixels[i] = std::bit_cast<TRGB32>(colours[numbers[i]]);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t word = std::bit_cast<std::uint32_t>(pixels[i]);
    // Colours need zeros under keep, or their bits would mix with the pixel's own.
    pixels[i] = std::bit_cast<TRGB32>(colours[numbers[i]] | (word & keep));
  }
}

}  // namespace detail
}  // namespace vorlendaze
