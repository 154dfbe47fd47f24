#include <cstring>

#include "tools/render/image_writers.h"

namespace vorlendaze::tools::render {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

bool EncodeBmp32(const Bitmap32& bitmap, std::vector<std::uint8_t>& out, std::string& reason) {
  constexpr std::uint32_t kHeaders = 14 + 40;
  const std::uint64_t data = std::uint64_t(bitmap.PixelCount()) * 4;
  if (bitmap.Empty() || data + kHeaders > 0xFFFFFFFFu) {
    reason = "bitmap too large for a BMP file";
    return false;
  }
  out.clear();
  out.reserve(std::size_t(kHeaders + data));
  out.push_back('B');
  out.push_back('M');
  Put32(out, std::uint32_t(kHeaders + data));
  Put32(out, 0);
  Put32(out, kHeaders);
  Put32(out, 40);
  Put32(out, std::uint32_t(bitmap.Width()));
  Put32(out, std::uint32_t(bitmap.Height()));  // positive: bottom-up
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);  // BI_RGB
  Put32(out, std::uint32_t(data));
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  const std::size_t row_bytes = std::size_t(bitmap.Width()) * 4;
  for (std::int32_t y = bitmap.Height() - 1; y >= 0; --y) {
    const std::size_t at = out.size();
    out.resize(at + row_bytes);
    std::memcpy(out.data() + at, bitmap.Row(y), row_bytes);
  }
  return true;
}

}  // namespace vorlendaze::tools::render
