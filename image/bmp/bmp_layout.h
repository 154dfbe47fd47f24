// What a BMP file's headers say about its pixels, after every field has been checked
// against the file: dimensions, pixel encoding, channel masks, palette, where the pixels start.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/geometry.h"
#include "engine/pixels.h"

namespace vorlendaze::image::bmp {

enum class PixelEncoding {
  kIndexed,    // 1, 4 or 8 bits, palette
  kRgb24,      // B, G, R bytes
  kMasked,     // 16 or 32 bits, channels picked out by masks (plain 16 and 32 bits included)
  kRle8,
  kRle4,
};

// One channel of a masked pixel: (pixel & mask) >> shift gives 0 .. max.
struct ChannelMask {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
};

struct BmpLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;  // always positive; top_down tells the row order
  bool top_down = false;
  int bit_count = 0;
  PixelEncoding encoding = PixelEncoding::kRgb24;
  // kMasked only: R, G, B, A. A mask 0 means the picture has no alpha (A comes out 0).
  std::array<ChannelMask, 4> masks{};
  // Indexed and RLE: always 2^bit_count entries; entries the file lacks are black.
  std::array<TRGB32, 256> palette{};
  std::uint64_t pixel_offset = 0;  // within the file, at most its size
};

// The file and info headers, masks and palette all lie within a file's first this many bytes.
inline constexpr std::size_t kLayoutBytes = 2048;

// Reads and checks the file and info headers, masks and palette, from head: the file's first
// kLayoutBytes (all of it when shorter) of file_size bytes. On failure returns false with a
// short reason for the user.
bool ReadBmpLayout(std::span<const std::uint8_t> head, std::uint64_t file_size, BmpLayout& layout,
                   std::string& reason);

}  // namespace vorlendaze::image::bmp
