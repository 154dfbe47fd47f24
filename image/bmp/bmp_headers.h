// The headers of a BMP file as the project's own writers make them (the renderer, the
// benchmarks' huge pictures): a 40-byte info header, bottom-up rows, 72 dpi.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorlendaze::image::bmp {

// File header, info header and palette (0xRRGGBB entries) of a width × height picture of
// `bits` bits a pixel whose pixel_bytes follow them. A file size beyond 32 bits is written
// as the largest one (readers take the pixels' place from the offset).
std::vector<std::uint8_t> BmpHeaders(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                     std::uint32_t compression, std::span<const std::uint32_t> palette,
                                     std::uint64_t pixel_bytes);

}  // namespace vorlendaze::image::bmp
