#include "image/bmp/bmp_rows.h"

#include <algorithm>
#include <span>
#include <vector>

#include "image/bmp/little_endian.h"

namespace vorlendaze::image::bmp {
namespace {

// Each decoder gets the row's bytes from the one holding pixel `first` on, and writes pixels
// first..end − 1 to dst[0..].
void DecodeIndexedRow(const std::uint8_t* src, std::int32_t first, std::int32_t end, const BmpLayout& layout,
                      TRGB32* dst) {
  const int bits = layout.bit_count;
  const int per_byte = 8 / bits;
  const unsigned index_mask = (1u << bits) - 1;
  const std::int32_t first_byte = first / per_byte;
  for (std::int32_t x = first; x < end; ++x) {
    // The leftmost pixel sits in the byte's highest bits.
    const int slot = x % per_byte;
    const unsigned index = (src[x / per_byte - first_byte] >> (8 - bits * (slot + 1))) & index_mask;
    dst[x - first] = layout.palette[index];
  }
}

void DecodeRgb24Row(const std::uint8_t* src, std::int32_t count, TRGB32* dst) {
  for (std::int32_t x = 0; x < count; ++x, src += 3) dst[x] = TRGB32{src[0], src[1], src[2], 0};
}

void DecodeMaskedRow(const std::uint8_t* src, std::int32_t count, const BmpLayout& layout, TRGB32* dst) {
  const auto& m = layout.masks;
  const bool sixteen = layout.bit_count == 16;
  for (std::int32_t x = 0; x < count; ++x) {
    const std::uint32_t pixel = sixteen ? ReadU16(src + 2 * std::size_t(x)) : ReadU32(src + 4 * std::size_t(x));
    dst[x] = TRGB32{ScaleChannel(pixel, m[2]), ScaleChannel(pixel, m[1]), ScaleChannel(pixel, m[0]),
                    ScaleChannel(pixel, m[3])};
  }
}

std::uint64_t RowBits(const BmpLayout& layout) {
  return std::uint64_t(layout.width) * std::uint64_t(layout.bit_count);
}

// Rows start on 4-byte boundaries.
std::uint64_t RowStride(const BmpLayout& layout) { return (RowBits(layout) + 31) / 32 * 4; }

}  // namespace

std::uint8_t ScaleChannel(std::uint32_t pixel, const ChannelMask& channel) {
  const std::uint64_t value = (pixel & channel.mask) >> channel.shift;
  if (channel.max == 255 || channel.max == 0) return std::uint8_t(value);
  return std::uint8_t((value * 255 + channel.max / 2) / channel.max);
}

bool RowsFitInFile(std::uint64_t file_size, const BmpLayout& layout) {
  const std::uint64_t needed =
      RowStride(layout) * std::uint64_t(layout.height - 1) + (RowBits(layout) + 7) / 8;
  return needed <= file_size - layout.pixel_offset;
}

bool DecodeRows(ByteSource& file, const BmpLayout& layout, const Rect& part, Bitmap32& out) {
  const std::uint64_t stride = RowStride(layout);
  const std::uint64_t bits = std::uint64_t(layout.bit_count);
  // The bytes holding columns part.left .. part.right − 1 of a row.
  const std::uint64_t first_byte = std::uint64_t(part.left) * bits / 8;
  const std::uint64_t end_byte = (std::uint64_t(part.right) * bits + 7) / 8;
  const std::uint64_t wanted = end_byte - first_byte;
  // A read is a system call (tens of microseconds under Wine), so when most of each row is
  // wanted, up to 64 KiB of whole rows come in one read (a buffer small enough to be no fresh
  // memory to fault in); a narrow part of wide rows is read a row at a time. The last row of a
  // read needs only its wanted bytes, which the headers' check found in the file.
  constexpr std::uint64_t kReadBytes = std::uint64_t{64} << 10;
  std::int32_t rows_per_read = 1;
  if (wanted * 2 >= stride)
    rows_per_read = std::int32_t(std::clamp<std::uint64_t>(kReadBytes / stride, 1, std::uint64_t(part.Height())));
  std::vector<std::uint8_t> bytes(stride * std::uint64_t(rows_per_read - 1) + wanted);
  TRGB32* pixels = out.Pixels();
  for (std::int32_t y0 = part.top; y0 < part.bottom; y0 += rows_per_read) {
    const std::int32_t count = std::min(rows_per_read, part.bottom - y0);
    // The file rows of y0 .. y0 + count − 1, lowest first: bottom-up files hold them reversed.
    const std::int32_t lowest = layout.top_down ? y0 : layout.height - y0 - count;
    const std::span<std::uint8_t> read(bytes.data(), std::size_t(stride * std::uint64_t(count - 1) + wanted));
    if (file.ReadAt(layout.pixel_offset + stride * std::uint64_t(lowest) + first_byte, read) != read.size())
      return false;
    for (std::int32_t y = y0; y < y0 + count; ++y) {
      const std::int32_t row = layout.top_down ? y : layout.height - 1 - y;
      const std::uint8_t* src = bytes.data() + stride * std::uint64_t(row - lowest);
      TRGB32* dst = pixels + std::size_t(y - part.top) * std::size_t(part.Width());
      switch (layout.encoding) {
        case PixelEncoding::kIndexed:
          DecodeIndexedRow(src, part.left, part.right, layout, dst);
          break;
        case PixelEncoding::kRgb24:
          DecodeRgb24Row(src, part.Width(), dst);
          break;
        case PixelEncoding::kMasked:
          DecodeMaskedRow(src, part.Width(), layout, dst);
          break;
        case PixelEncoding::kRle8:
        case PixelEncoding::kRle4:
          return false;  // never here: streams go to the RLE decoder
      }
    }
  }
  return true;
}

}  // namespace vorlendaze::image::bmp
