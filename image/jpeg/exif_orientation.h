// The EXIF orientation of a JPEG: tag 0x0112 in IFD0 of an APP1 "Exif" segment, either byte
// order. Values 1 to 8; 1 (as stored) when there is none or it is out of range.
#pragma once

#include <cstdint>
#include <span>

namespace vorlendaze::image::jpeg {

// app1: one APP1 segment's data, after its length field.
int ExifOrientation(std::span<const std::uint8_t> app1);

}  // namespace vorlendaze::image::jpeg
