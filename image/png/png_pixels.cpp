/*
 * Turns the wanted columns of one stored PNG row into 32-bit pixels, with one loop per colour
 * type. Each loop finds its sample by the column's place in the whole row, while out advances from
 * its own start, so column left lands in out[0]. Samples of 16 bits go through Scale16 and those
 * below 8 bits through Packed.
 */
#include "image/png/png_pixels.h"

namespace vorlendaze::image::png {
namespace {

// Takes a big-endian sample; adding 32767, half the divisor, rounds to nearest. 0x8000 gives
// (32768 × 255 + 32767) / 65535 = 128, and the largest sum still fits 32 bits.
std::uint8_t Scale16(const std::uint8_t* sample) {
  const std::uint32_t v = (std::uint32_t(sample[0]) << 8) | sample[1];
  return std::uint8_t((v * 255 + 32767) / 65535);
}

// Sample `index` of a row of 1, 2 or 4 bits per sample, most significant bits first.
std::uint32_t Packed(const std::uint8_t* row, std::int64_t index, int bits) {
  // For 2-bit samples, index 5 starts at bit 10: byte 1, shift 8 − 2 − 2 = 4, then a mask of 3.
  const std::int64_t bit = index * bits;
  const int shift = 8 - bits - int(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

}  // namespace

void ConvertPngRow(const PngHeader& header, const std::uint8_t* row, std::int32_t left, std::int32_t right,
                   TRGB32* out) {
  const int bits = header.bit_depth;
  const bool wide = bits == 16;
  switch (header.colour_type) {
    case PNG_COLOR_TYPE_PALETTE:
      for (std::int32_t x = left; x < right; ++x) {
        const std::uint32_t index = bits == 8 ? row[x] : Packed(row, x, bits);
        // Stored indices may exceed the palette, so this check keeps the lookup within its
        // entries.
        if (index < std::uint32_t(header.palette_size)) {
          const png_color& c = header.palette[index];
          *out++ = TRGB32{c.blue, c.green, c.red, 0};
        } else {
          *out++ = TRGB32{0, 0, 0, 0};
        }
      }
      break;
    case PNG_COLOR_TYPE_GRAY:
      for (std::int32_t x = left; x < right; ++x) {
        std::uint8_t v;
        if (wide) {
          v = Scale16(row + 2 * std::int64_t(x));
        } else if (bits == 8) {
          v = row[x];
        } else {
          // The factor spreads the range to 0 to 255: a 4-bit 9 becomes 9 × 17 = 153.
          v = std::uint8_t(Packed(row, x, bits) * (255u / ((1u << bits) - 1)));
        }
        *out++ = TRGB32{v, v, v, 0};
      }
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      for (std::int32_t x = left; x < right; ++x) {
        // Grey comes first, then alpha: 2 bytes a pixel, or 4 when each sample takes two.
        const std::uint8_t* p = row + std::int64_t(x) * (wide ? 4 : 2);
        const std::uint8_t v = wide ? Scale16(p) : p[0];
        *out++ = TRGB32{v, v, v, wide ? Scale16(p + 2) : p[1]};
      }
      break;
    case PNG_COLOR_TYPE_RGB:
      for (std::int32_t x = left; x < right; ++x) {
        // Stored order is red, green, blue, so the samples are picked backwards for the blue-first
        // output.
        const std::uint8_t* p = row + std::int64_t(x) * (wide ? 6 : 3);
        *out++ = wide ? TRGB32{Scale16(p + 4), Scale16(p + 2), Scale16(p), 0} : TRGB32{p[2], p[1], p[0], 0};
      }
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      for (std::int32_t x = left; x < right; ++x) {
        const std::uint8_t* p = row + std::int64_t(x) * (wide ? 8 : 4);
        *out++ = wide ? TRGB32{Scale16(p + 4), Scale16(p + 2), Scale16(p), Scale16(p + 6)}
                      : TRGB32{p[2], p[1], p[0], p[3]};
      }
      break;
    default:  // libpng refuses other colour types
      break;
  }
}

}  // namespace vorlendaze::image::png
