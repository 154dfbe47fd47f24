/*
 * Assembles BMP files in memory as separate runs of bytes: the info header, then the masks and
 * palette that follow it, then the pixels. The 14-byte file header comes last in the work though
 * first in the file, because its size and offset depend on the lengths of the others. Bmp24 turns
 * a picture into pixel bytes and leaves the rest to BuildBmp, which writes field values without
 * checking that they agree.
 */
#include "tests/support/bmp_builder.h"

#include <algorithm>

#include "image/bmp/little_endian.h"

namespace vorlendaze::image::bmp::testing {

std::vector<std::uint8_t> BuildBmp(const BmpFields& fields) {
  std::vector<std::uint8_t> header;
  AppendU32(header, fields.header_size);
  if (fields.header_size == 12) {
    AppendU16(header, std::uint16_t(fields.width));
    AppendU16(header, std::uint16_t(fields.height));
    AppendU16(header, 1);
    AppendU16(header, fields.bit_count);
  } else {
    AppendU32(header, std::uint32_t(fields.width));
    AppendU32(header, std::uint32_t(fields.height));
    AppendU16(header, 1);
    AppendU16(header, fields.bit_count);
    AppendU32(header, fields.compression);
    AppendU32(header, std::uint32_t(fields.pixels.size()));
    AppendU32(header, 2835);
    AppendU32(header, 2835);
    AppendU32(header, fields.colours_used);
    AppendU32(header, 0);
  }
  std::vector<std::uint8_t> after_header;
  for (std::size_t i = 0; i < fields.masks.size(); ++i) {
    // A mask goes inside the header only if its four bytes fit: size 52 holds masks 0 to 2, size
    // 56 a fourth, size 40 none. A 64-byte header is long enough but still gets its masks after
    // it.
    if (fields.header_size >= 40 + 4 * (i + 1) && fields.header_size != 64) {
      header.resize(40 + 4 * i);
      AppendU32(header, fields.masks[i]);
    } else {
      AppendU32(after_header, fields.masks[i]);
    }
  }
  // Pads a long header with zeros and cuts a short one: size 16 keeps the fields up to bit_count.
  header.resize(fields.header_size, 0);
  for (std::uint32_t colour : fields.palette) {
    after_header.push_back(std::uint8_t(colour));
    after_header.push_back(std::uint8_t(colour >> 8));
    after_header.push_back(std::uint8_t(colour >> 16));
    if (fields.header_size != 12) after_header.push_back(0);
  }
  const std::uint32_t natural_offset = std::uint32_t(14 + header.size() + after_header.size());
  const std::uint32_t offset = fields.pixel_offset.value_or(natural_offset);

  std::vector<std::uint8_t> file = {'B', 'M'};
  // An offset below the natural one moves no bytes; the pixels still follow the palette, so the
  // larger of the two gives the true length.
  AppendU32(file, std::uint32_t(std::max(offset, natural_offset) + fields.pixels.size()));
  AppendU32(file, 0);
  AppendU32(file, offset);
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), after_header.begin(), after_header.end());
  if (file.size() < offset) file.resize(offset, 0xEE);  // a gap before the pixels
  file.insert(file.end(), fields.pixels.begin(), fields.pixels.end());
  return file;
}

std::vector<std::uint8_t> Bmp24(const Bitmap32& picture) {
  BmpFields fields;
  fields.width = picture.Width();
  fields.height = picture.Height();
  for (std::int32_t y = picture.Height() - 1; y >= 0; --y) {
    const TRGB32* row = picture.Row(y);
    for (std::int32_t x = 0; x < picture.Width(); ++x) fields.pixels.insert(fields.pixels.end(), {row[x].B, row[x].G, row[x].R});
    // Earlier rows already end on a multiple of four, so rounding the total pads just this row:
    // width 3 gives 9 bytes, padded to 12.
    fields.pixels.resize((fields.pixels.size() + 3) & ~std::size_t{3});
  }
  return BuildBmp(fields);
}

}  // namespace vorlendaze::image::bmp::testing
