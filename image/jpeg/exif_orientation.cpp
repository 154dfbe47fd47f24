/*
 * Finds the orientation by walking the first TIFF directory inside an APP1 segment. Offsets count
 * from the TIFF header, six bytes into the segment, and each is checked against the segment's end
 * before it is read.
 */
#include "image/jpeg/exif_orientation.h"

#include <cstring>

namespace vorlendaze::image::jpeg {

int ExifOrientation(std::span<const std::uint8_t> app1) {
  static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  // 14 bytes are the 6-byte signature and the 8-byte TIFF header, so the fixed reads up to u32(4)
  // stay inside.
  if (app1.size() < 14 || std::memcmp(app1.data(), kExif, 6) != 0) return 1;
  const std::span<const std::uint8_t> tiff = app1.subspan(6);
  bool big;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    big = false;
  } else if (tiff[0] == 'M' && tiff[1] == 'M') {
    big = true;
  } else {
    return 1;
  }
  const auto u16 = [&](std::size_t at) {
    return big ? std::uint32_t(tiff[at] << 8 | tiff[at + 1]) : std::uint32_t(tiff[at + 1] << 8 | tiff[at]);
  };
  const auto u32 = [&](std::size_t at) {
    return big ? (u16(at) << 16 | u16(at + 2)) : (u16(at + 2) << 16 | u16(at));
  };
  if (u16(2) != 42) return 1;
  // Held in 64 bits, so that adding to an offset near 4 GiB cannot wrap past the bounds checks.
  const std::uint64_t ifd = u32(4);
  if (ifd + 2 > tiff.size()) return 1;
  const std::uint32_t entries = u16(std::size_t(ifd));
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = ifd + 2 + std::uint64_t(i) * 12;
    if (entry + 12 > tiff.size()) return 1;
    const std::size_t e = std::size_t(entry);
    if (u16(e) != 0x0112) continue;
    // A SHORT, held in the first two bytes of the value field.
    if (u16(e + 2) != 3 || u32(e + 4) < 1) return 1;
    const std::uint32_t value = u16(e + 8);
    return value >= 1 && value <= 8 ? int(value) : 1;
  }
  return 1;
}

}  // namespace vorlendaze::image::jpeg
