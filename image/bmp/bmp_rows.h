// Uncompressed pixel rows: palette indices, 24-bit B, G, R, and masked 16/32-bit pixels.
#pragma once

#include <cstdint>
#include <span>

#include "engine/pixels.h"
#include "image/bmp/bmp_layout.h"

namespace vorlendaze::image::bmp {

// A channel value of a masked pixel, scaled from its mask's width to 0..255 with rounding.
std::uint8_t ScaleChannel(std::uint32_t pixel, const ChannelMask& channel);

// Whether the file holds every row, up to the last row's last pixel (that row's padding
// may be missing, as some writers leave it off).
bool RowsFitInFile(std::span<const std::uint8_t> file, const BmpLayout& layout);

// Fills out (already layout.width × layout.height) from the file's rows; RowsFitInFile holds.
void DecodeRows(std::span<const std::uint8_t> file, const BmpLayout& layout, Bitmap32& out);

}  // namespace vorlendaze::image::bmp
