#include "image/bmp/bmp_reader.h"

#include <utility>

#include "image/bmp/bmp_layout.h"
#include "image/bmp/bmp_rle.h"
#include "image/bmp/bmp_rows.h"

namespace vorlendaze::image::bmp {

bool DecodeBmp(std::span<const std::uint8_t> file, Bitmap32& out, std::string& reason) {
  BmpLayout layout;
  if (!ReadBmpLayout(file, layout, reason)) return false;
  const auto pixel_data = file.subspan(layout.pixel_offset);
  const bool rle = layout.encoding == PixelEncoding::kRle8 || layout.encoding == PixelEncoding::kRle4;
  if (rle && !RleSizePlausible(layout, pixel_data.size())) {
    reason = "RLE bitmap too large for its data";
    return false;
  }
  if (!rle && !RowsFitInFile(file, layout)) {
    reason = "truncated pixel data";
    return false;
  }
  // Every size has been checked against the file, so this allocation is backed by it.
  Bitmap32 decoded;
  if (!decoded.SetSize(layout.width, layout.height)) {
    reason = "bitmap too large (2 GiB or more)";
    return false;
  }
  if (rle) {
    DecodeRle(pixel_data, layout, decoded);
  } else {
    DecodeRows(file, layout, decoded);
  }
  out = std::move(decoded);
  return true;
}

}  // namespace vorlendaze::image::bmp
