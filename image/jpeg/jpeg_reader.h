// Reads JPEG pictures through libjpeg-turbo into the 32-bit working bitmap, upright, with the
// BMP reader's surface: open and check, then decode any part.
//
// Reads baseline, extended and progressive JPEGs (Huffman or arithmetic coding as the library
// has them), greyscale, YCbCr, RGB, CMYK and YCCK, with or without restart markers, with the
// library's default accurate integer IDCT and fancy upsampling: every pixel is the one
// libjpeg-turbo's plain full decode gives (jpeg_pixels.h tells the conversion to B, G, R, A).
// The EXIF orientation is applied: Width() and Height() are the upright size, and parts are
// parts of the upright picture.
//
// Cost follows what is seen: a part is decoded through jpeg_crop_scanline and
// jpeg_skip_scanlines over the stored pixels it shows, widened by one iMCU each side so that
// the upsampling sees the same neighbours as in a full decode, and decoding stops at the part's
// last stored row. Never a reduced IDCT scale. A JPEG with several scans (progressive) needs
// its whole coefficient buffer: refused when that takes more than kMaxCoefficientBytes, or
// more than the file could fill (at least one bit per block and component: 1024 bytes of
// coefficients per file byte), so that a small file cannot ask for a large buffer.
//
// Refused, with a reason: "not a JPEG file", "truncated JPEG" (the part needs bytes past the
// end), "unsupported JPEG: arithmetic coding" (where the library lacks it), "unsupported
// JPEG: lossless or hierarchical", "progressive JPEG too large (...)", and the library's
// other messages after "bad JPEG: ". Warnings (corrupt but decodable data) do not refuse.
#pragma once

#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "engine/pixels.h"
#include "image/file/byte_source.h"
#include "image/jpeg/jpeg_pixels.h"

namespace vorlendaze::image::jpeg {

inline constexpr std::uint64_t kMaxCoefficientBytes = std::uint64_t{512} << 20;

class JpegSession;

class JpegPicture {
 public:
  // Reads and checks the headers (and the EXIF orientation) from source, which must outlive
  // the picture.
  bool Open(ByteSource& source, std::string& reason);

  // The upright size.
  std::int32_t Width() const { return upright_.width; }
  std::int32_t Height() const { return upright_.height; }
  int Orientation() const { return orientation_; }

  // As BmpPicture::Decode, for a part of the upright picture.
  bool Decode(const Rect& part, Bitmap32& out, std::string& reason) const;

 private:
  ByteSource* source_ = nullptr;
  Size stored_;
  Size upright_;
  int orientation_ = 1;
  int colour_space_ = 0;  // the file's J_COLOR_SPACE, to notice a different file on decoding
  JpegPixels pixels_ = JpegPixels::kRgb;
};

// The reason for a session's failure, as the user reads it.
std::string JpegReason(const JpegSession& session);

}  // namespace vorlendaze::image::jpeg
