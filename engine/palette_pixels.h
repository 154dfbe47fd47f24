// Writing a pass's pixels from its palette: each pixel becomes the palette colour its number
// names. At full-screen sizes this is the pass's largest cost: the pixels are far larger than
// the caches, so the processor's ways of streaming them matter more than the arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/pixels.h"

namespace vorlendaze {

// pixels[i] = colours[numbers[i]], for i < count. With `keep` set, each pixel's own bits under
// it stay (its A, when pixels differ in A) and the colour supplies the others.
void WritePixelsFromPalette(const std::uint32_t* colours, const std::uint32_t* numbers, TRGB32* pixels,
                            std::size_t count, std::uint32_t keep);

// The same for a part (a row's) of a bitmap of `bitmap_count` pixels, without `keep`: streamed
// past the caches when the whole bitmap is larger than them, as a frame written row by row is.
void WritePixelsFromPalettePart(const std::uint32_t* colours, const std::uint32_t* numbers, TRGB32* pixels,
                                std::size_t count, std::size_t bitmap_count);

namespace detail {
void WritePixelsFromPalettePortable(const std::uint32_t* colours, const std::uint32_t* numbers, TRGB32* pixels,
                                    std::size_t count, std::uint32_t keep);
// The same without `keep`, the pixels streamed past the caches; false, writing nothing, where the
// processor has no streaming stores.
bool WritePixelsStreaming(const std::uint32_t* colours, const std::uint32_t* numbers, TRGB32* pixels,
                          std::size_t count);
// From this many pixels on (a bitmap larger than the caches) streaming is quicker.
inline constexpr std::size_t kStreamFromPixels = std::size_t{1} << 18;
}  // namespace detail

}  // namespace vorlendaze
