// RLE8 and RLE4 pixel streams (bottom-up only).
#pragma once

#include <cstdint>

#include "engine/pixels.h"
#include "image/bmp/bmp_layout.h"
#include "image/file/byte_source.h"

namespace vorlendaze::image::bmp {

// A run of 2 bytes paints at most 255 pixels, so an encoder that writes runs and ends of
// line reaches at most 127.5 pixels per stream byte; deltas skip more, and a header alone
// could ask for gigabytes. Beyond a small picture, a bitmap may therefore hold at most 1024
// pixels per stream byte: eight times what runs reach, room left for deltas.
inline constexpr std::uint64_t kRlePixelsPerStreamByte = 1024;
inline constexpr std::uint64_t kRleAlwaysAllowedPixels = std::uint64_t{1} << 16;

bool RleSizePlausible(const BmpLayout& layout, std::uint64_t stream_bytes);

// Decodes the part of the picture (part inside it) from the stream, the file's bytes from
// layout.pixel_offset to its end, into out, which is part's size and all zero. Runs past the
// right edge are cut at the edge; a stream that ends early, or a delta or end-of-line that
// moves past the top, stops the decoding. Pixels the stream never paints stay 0 (black, A 0).
// The work follows the stream's length, not the picture's size: a run costs the same however
// many of its pixels lie outside the part, and the stream is left once it is above the part.
void DecodeRle(ByteSource& file, const BmpLayout& layout, const Rect& part, Bitmap32& out);

}  // namespace vorlendaze::image::bmp
