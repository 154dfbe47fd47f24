// Test-only stand-in for the BMP reader until it is part of the build: uncompressed 24-bit
// bottom-up files, which is all the tests write.
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/bmp/bmp_reader.h"

namespace vorlendaze::bmp {
namespace {

// Turns a BMP file into a Bitmap32 in two steps: LoadBmpFile reads the whole file into memory and
// DecodeBmp checks header and length before it copies a pixel. A refusal returns false with a
// reason and leaves out as it was, because the picture grows in a local bitmap that is moved out
// last. Header numbers are built byte by byte, lowest first, whatever the host's byte order.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }

}  // namespace

bool DecodeBmp(std::span<const std::uint8_t> file, Bitmap32& out, std::string& reason) {
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') {
    reason = "not a BMP file";
    return false;
  }
  const std::uint32_t offset = U32(&file[10]);
  const std::int32_t width = std::int32_t(U32(&file[18])), height = std::int32_t(U32(&file[22]));
  if (file[28] != 24 || width <= 0 || height <= 0 || width > 10000 || height > 10000) {
    reason = "unsupported BMP";
    return false;
  }
  // Rows are padded to a multiple of four bytes: a width of 3 needs 9 and takes 12.
  const std::size_t row = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
  if (offset + row * std::size_t(height) > file.size()) {
    reason = "truncated pixel data";
    return false;
  }
  Bitmap32 bitmap;
  bitmap.SetSize(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    // The file's last row is the picture's top one.
    const std::uint8_t* src = &file[offset + row * std::size_t(height - 1 - y)];
    TRGB32* dst = *bitmap.ScanLine(y);
    for (std::int32_t x = 0; x < width; ++x) dst[x] = {src[3 * x], src[3 * x + 1], src[3 * x + 2], 0};
  }
  out = std::move(bitmap);
  return true;
}

bool LoadBmpFile(const std::filesystem::path& path, Bitmap32& out, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "no such file";
    return false;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DecodeBmp(bytes, out, reason);
}

}  // namespace vorlendaze::bmp
