// Reads PNG pictures through libpng into the 32-bit working bitmap, with the BMP reader's
// surface: open and check, then decode any part.
//
// Reads every colour type and bit depth (1, 2, 4, 8, 16 bits; palette, grey, grey+alpha, RGB,
// RGBA), interlaced (Adam7) or not. Pixel values as stored: gAMA, cHRM, sRGB and iCCP are not
// applied, nor tRNS; png_pixels.h tells the conversion to 8 bits and what A holds.
//
// Cost follows what is seen: a non-interlaced PNG is read row by row up to the part's bottom
// row, keeping one row and converting only the part's columns. An interlaced PNG needs every
// pass before any row is whole, so it is read whole: refused when its rows take more than
// kMaxInterlacedBytes, or more than deflate's largest ratio (1032 : 1) allows its IDAT chunks
// to hold, so that a small file cannot ask for a large buffer. libpng's own limits stand:
// at most 1,000,000 pixels a side.
//
// Refused, with a reason: "not a PNG file", "truncated PNG", "PNG: bad CRC in IDAT",
// "PNG: not enough image data", "interlaced PNG too large (...)", and libpng's other messages
// after "PNG: ".
#pragma once

#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "engine/pixels.h"
#include "image/file/byte_source.h"
#include "image/png/png_session.h"

namespace vorlendaze::image::png {

inline constexpr std::uint64_t kMaxInterlacedBytes = std::uint64_t{256} << 20;

class PngPicture {
 public:
  // Reads and checks the headers from source, which must outlive the picture.
  bool Open(ByteSource& source, std::string& reason);

  std::int32_t Width() const { return std::int32_t(header_.width); }
  std::int32_t Height() const { return std::int32_t(header_.height); }
  bool Interlaced() const { return header_.interlaced; }

  // As BmpPicture::Decode: the part inside `part` into out (0 × 0 when none), an out of that
  // size keeping its memory; false with a reason and out empty when the pixel data is damaged
  // or cut short before the part's last row.
  bool Decode(const Rect& part, Bitmap32& out, std::string& reason) const;

 private:
  ByteSource* source_ = nullptr;
  PngHeader header_;
};

// The reason for a session's failure, as the user reads it.
std::string PngReason(const PngSession& session);

}  // namespace vorlendaze::image::png
