/*
 * Builds the bytes that precede the pixels in a BMP file, appending each field in file order, so
 * moving a line changes the format.
 */
#include "image/bmp/bmp_headers.h"

#include <algorithm>

#include "image/bmp/little_endian.h"

namespace vorlendaze::image::bmp {

std::vector<std::uint8_t> BmpHeaders(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                     std::uint32_t compression, std::span<const std::uint32_t> palette,
                                     std::uint64_t pixel_bytes) {
  constexpr std::uint32_t kHeaders = 14 + 40;
  // Pixels start right after the palette: 256 entries give 54 + 1024 = 1078.
  const std::uint32_t offset = kHeaders + 4 * std::uint32_t(palette.size());
  std::vector<std::uint8_t> h;
  h.reserve(offset);
  h.push_back('B');
  h.push_back('M');
  // The sum is made in 64 bits, so it is capped rather than wrapped.
  AppendU32(h, std::uint32_t(std::min<std::uint64_t>(offset + pixel_bytes, 0xFFFFFFFFu)));
  AppendU32(h, 0);
  AppendU32(h, offset);
  AppendU32(h, 40);
  AppendU32(h, std::uint32_t(width));
  AppendU32(h, std::uint32_t(height));  // positive: bottom-up
  AppendU16(h, 1);
  AppendU16(h, bits);
  AppendU32(h, compression);
  AppendU32(h, std::uint32_t(std::min<std::uint64_t>(pixel_bytes, 0xFFFFFFFFu)));
  // Stored as pixels per metre: 72 / 0.0254 is about 2835.
  AppendU32(h, 2835);  // 72 dpi
  AppendU32(h, 2835);
  AppendU32(h, std::uint32_t(palette.size()));
  AppendU32(h, 0);
  for (const std::uint32_t colour : palette) AppendU32(h, colour);
  return h;
}

}  // namespace vorlendaze::image::bmp
