#include "image/bmp/bmp_rle.h"

namespace vorlendaze::image::bmp {
namespace {

// Where the next pixel goes: x from the left, row from the bottom.
class RleCursor {
 public:
  RleCursor(const BmpLayout& layout, TRGB32* pixels) : layout_(layout), pixels_(pixels) {}

  bool Done() const { return row_ >= layout_.height; }

  void Put(unsigned index) {
    if (x_ < layout_.width) {
      const std::int64_t y = layout_.height - 1 - row_;
      pixels_[y * layout_.width + x_] = layout_.palette[index];
      ++x_;
    }
  }

  void EndOfLine() {
    x_ = 0;
    ++row_;
  }

  void Move(unsigned dx, unsigned dy) {
    x_ += dx;
    row_ += dy;
  }

 private:
  const BmpLayout& layout_;
  TRGB32* pixels_;
  std::int64_t x_ = 0;
  std::int64_t row_ = 0;
};

// Pixel i of a run whose pixel bytes are given: RLE8 one byte each, RLE4 two nibbles, high first.
unsigned RunPixel(const std::uint8_t* bytes, unsigned i, bool four_bits) {
  if (!four_bits) return bytes[i];
  const std::uint8_t b = bytes[i / 2];
  return i % 2 == 0 ? b >> 4 : b & 0x0F;
}

}  // namespace

bool RleSizePlausible(const BmpLayout& layout, std::uint64_t stream_bytes) {
  const std::uint64_t pixels = std::uint64_t(layout.width) * std::uint64_t(layout.height);
  return pixels <= kRleAlwaysAllowedPixels || pixels / kRlePixelsPerStreamByte < stream_bytes;
}

void DecodeRle(std::span<const std::uint8_t> stream, const BmpLayout& layout, Bitmap32& out) {
  const bool four_bits = layout.encoding == PixelEncoding::kRle4;
  RleCursor cursor(layout, out.Pixels());
  const std::uint8_t* p = stream.data();
  std::size_t left = stream.size();
  while (left >= 2 && !cursor.Done()) {
    const unsigned count = p[0];
    const unsigned value = p[1];
    p += 2;
    left -= 2;
    if (count > 0) {  // count pixels of one byte: RLE4 alternates its two nibbles
      const unsigned first = four_bits ? value >> 4 : value;
      const unsigned second = four_bits ? value & 0x0F : value;
      for (unsigned i = 0; i < count; ++i) cursor.Put(i % 2 == 0 ? first : second);
      continue;
    }
    switch (value) {
      case 0:
        cursor.EndOfLine();
        break;
      case 1:
        return;  // end of bitmap
      case 2:
        if (left < 2) return;
        cursor.Move(p[0], p[1]);
        p += 2;
        left -= 2;
        break;
      default: {  // value literal pixels, padded to a 2-byte boundary
        const std::size_t bytes = four_bits ? (value + 1) / 2 : value;
        const std::size_t padded = (bytes + 1) & ~std::size_t{1};
        const std::size_t present = bytes <= left ? value : (four_bits ? left * 2 : left);
        for (unsigned i = 0; i < present; ++i) cursor.Put(RunPixel(p, i, four_bits));
        if (padded > left) return;
        p += padded;
        left -= padded;
      }
    }
  }
}

}  // namespace vorlendaze::image::bmp
