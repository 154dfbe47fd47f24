// RLE8 and RLE4 pixel streams (bottom-up only).
#pragma once

#include <cstdint>
#include <span>

#include "engine/pixels.h"
#include "platform/core/bmp/bmp_layout.h"

namespace vorlendaze::bmp {

// A run of 2 bytes paints at most 255 pixels and an end-of-line or a delta skips more, so a
// stream has no fixed bound on the pixels it covers. Beyond a small picture, a bitmap
// may therefore hold at most this many pixels per stream byte, which keeps a tiny file from
// asking for gigabytes.
inline constexpr std::uint64_t kRlePixelsPerStreamByte = 4096;
inline constexpr std::uint64_t kRleAlwaysAllowedPixels = std::uint64_t{1} << 16;

bool RleSizePlausible(const BmpLayout& layout, std::uint64_t stream_bytes);

// Decodes the stream into out, which is layout.width × layout.height and all zero. Runs past
// the right edge are cut at the edge; a stream that ends early, or a delta or end-of-line that
// moves past the top, stops the decoding. Pixels the stream never paints stay 0 (black, A 0).
void DecodeRle(std::span<const std::uint8_t> stream, const BmpLayout& layout, Bitmap32& out);

}  // namespace vorlendaze::bmp
