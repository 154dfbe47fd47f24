/*
 * Serialises a bitmap as one block of headers followed by its raw four-byte pixels, the bottom row
 * of the picture first.
 */
#include <cstring>

#include "image/bmp/bmp_headers.h"
#include "tools/render/image_writers.h"

namespace vorlendaze::tools::render {

bool EncodeBmp32(const Bitmap32& bitmap, std::vector<std::uint8_t>& out, std::string& reason) {
  const std::uint64_t data = std::uint64_t(bitmap.PixelCount()) * 4;
  // The headers' 54 bytes count too, since BMP keeps the file size in 32 bits; the sum is 64-bit
  // and cannot wrap.
  if (bitmap.Empty() || data + 14 + 40 > 0xFFFFFFFFu) {
    reason = "bitmap too large for a BMP file";
    return false;
  }
  out = image::bmp::BmpHeaders(bitmap.Width(), bitmap.Height(), 32, 0, {}, data);
  out.reserve(std::size_t(out.size() + data));
  const std::size_t row_bytes = std::size_t(bitmap.Width()) * 4;
  for (std::int32_t y = bitmap.Height() - 1; y >= 0; --y) {
    const std::size_t at = out.size();
    out.resize(at + row_bytes);
    std::memcpy(out.data() + at, bitmap.Row(y), row_bytes);
  }
  return true;
}

}  // namespace vorlendaze::tools::render
