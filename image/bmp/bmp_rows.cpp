#include "image/bmp/bmp_rows.h"

#include "image/bmp/little_endian.h"

namespace vorlendaze::image::bmp {
namespace {

void DecodeIndexedRow(const std::uint8_t* src, const BmpLayout& layout, TRGB32* dst) {
  const int bits = layout.bit_count;
  const int per_byte = 8 / bits;
  const unsigned index_mask = (1u << bits) - 1;
  for (std::int32_t x = 0; x < layout.width; ++x) {
    // The leftmost pixel sits in the byte's highest bits.
    const int slot = x % per_byte;
    const unsigned index = (src[x / per_byte] >> (8 - bits * (slot + 1))) & index_mask;
    dst[x] = layout.palette[index];
  }
}

void DecodeRgb24Row(const std::uint8_t* src, std::int32_t width, TRGB32* dst) {
  for (std::int32_t x = 0; x < width; ++x, src += 3) dst[x] = TRGB32{src[0], src[1], src[2], 0};
}

void DecodeMaskedRow(const std::uint8_t* src, const BmpLayout& layout, TRGB32* dst) {
  const auto& m = layout.masks;
  const bool sixteen = layout.bit_count == 16;
  for (std::int32_t x = 0; x < layout.width; ++x) {
    const std::uint32_t pixel = sixteen ? ReadU16(src + 2 * std::size_t(x)) : ReadU32(src + 4 * std::size_t(x));
    dst[x] = TRGB32{ScaleChannel(pixel, m[2]), ScaleChannel(pixel, m[1]), ScaleChannel(pixel, m[0]),
                    ScaleChannel(pixel, m[3])};
  }
}

}  // namespace

std::uint8_t ScaleChannel(std::uint32_t pixel, const ChannelMask& channel) {
  const std::uint64_t value = (pixel & channel.mask) >> channel.shift;
  if (channel.max == 255 || channel.max == 0) return std::uint8_t(value);
  return std::uint8_t((value * 255 + channel.max / 2) / channel.max);
}

namespace {

std::uint64_t RowBits(const BmpLayout& layout) {
  return std::uint64_t(layout.width) * std::uint64_t(layout.bit_count);
}

// Rows start on 4-byte boundaries.
std::uint64_t RowStride(const BmpLayout& layout) { return (RowBits(layout) + 31) / 32 * 4; }

}  // namespace

bool RowsFitInFile(std::span<const std::uint8_t> file, const BmpLayout& layout) {
  const std::uint64_t needed =
      RowStride(layout) * std::uint64_t(layout.height - 1) + (RowBits(layout) + 7) / 8;
  return needed <= file.size() - layout.pixel_offset;
}

void DecodeRows(std::span<const std::uint8_t> file, const BmpLayout& layout, Bitmap32& out) {
  const std::uint64_t stride = RowStride(layout);
  TRGB32* pixels = out.Pixels();
  for (std::int32_t row = 0; row < layout.height; ++row) {
    const std::uint8_t* src = file.data() + layout.pixel_offset + stride * std::uint64_t(row);
    const std::int32_t y = layout.top_down ? row : layout.height - 1 - row;
    TRGB32* dst = pixels + std::size_t(y) * std::size_t(layout.width);
    switch (layout.encoding) {
      case PixelEncoding::kIndexed:
        DecodeIndexedRow(src, layout, dst);
        break;
      case PixelEncoding::kRgb24:
        DecodeRgb24Row(src, layout.width, dst);
        break;
      case PixelEncoding::kMasked:
        DecodeMaskedRow(src, layout, dst);
        break;
      case PixelEncoding::kRle8:
      case PixelEncoding::kRle4:
        return;  // never here: streams go to the RLE decoder
    }
  }
}

}  // namespace vorlendaze::image::bmp
