// Builds small BMP files byte by byte, for every test that needs a picture file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/pixels.h"

namespace vorlendaze::image::bmp::testing {

struct BmpFields {
  std::uint32_t header_size = 40;  // 12, 16, 40, 52, 56, 64, 108, 124 (or anything, to test refusals)
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bit_count = 24;
  std::uint32_t compression = 0;
  std::uint32_t colours_used = 0;
  // Written into the header from its byte 40 when it is large enough, else after it.
  std::vector<std::uint32_t> masks;
  // B, G, R entries; 3 bytes each after a 12-byte header, else 4 (fourth byte 0).
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::vector<std::uint8_t> pixels;    // exactly as they stand in the file
  std::optional<std::uint32_t> pixel_offset;  // default: right after palette
};

std::vector<std::uint8_t> BuildBmp(const BmpFields& fields);

// The picture as an uncompressed 24-bit bottom-up file (A is not kept).
std::vector<std::uint8_t> Bmp24(const Bitmap32& picture);

}  // namespace vorlendaze::image::bmp::testing
