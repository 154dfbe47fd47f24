// Uncompressed pixel rows: palette indices, 24-bit B, G, R, and masked 16/32-bit pixels.
#pragma once

#include <cstdint>

#include "engine/pixels.h"
#include "image/bmp/bmp_layout.h"
#include "image/file/byte_source.h"

namespace vorlendaze::image::bmp {

// A channel value of a masked pixel, scaled from its mask's width to 0..255 with rounding.
std::uint8_t ScaleChannel(std::uint32_t pixel, const ChannelMask& channel);

// Whether a file of file_size bytes holds every row, up to the last row's last pixel (that
// row's padding may be missing, as some writers leave it off).
bool RowsFitInFile(std::uint64_t file_size, const BmpLayout& layout);

// Fills out (already part's size, part inside the picture) with the part's pixels, reading
// from the file only the bytes of the rows and columns inside it; RowsFitInFile holds. False
// when a read comes back short (the file shrank since it was checked).
bool DecodeRows(ByteSource& file, const BmpLayout& layout, const Rect& part, Bitmap32& out);

}  // namespace vorlendaze::image::bmp
