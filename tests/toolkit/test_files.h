// Files the tests put beside the program: 24-bit BMP pictures, in a folder of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/pixels.h"

namespace vorlendaze::testing {

// A folder removed with everything in it when the test ends.
class TempFolder {
 public:
  TempFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("vorlendaze-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A colourful test pattern: every pixel differs from its neighbours, and hues are spread out.
inline TRGB32 PatternPixel(std::int32_t x, std::int32_t y) {
  return {std::uint8_t(x * 37 + y * 11), std::uint8_t(x * 5 + y * 53 + 40), std::uint8_t(200 - x * 13 + y * 3), 0};
}

inline Bitmap32 Pattern(std::int32_t width, std::int32_t height) {
  Bitmap32 b;
  b.SetSize(width, height);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) (*b.ScanLine(y))[x] = PatternPixel(x, y);
  return b;
}

// Writes bitmap as an uncompressed 24-bit bottom-up BMP (A is not kept).
inline void WriteBmp24(const std::filesystem::path& path, const Bitmap32& bitmap) {
  const std::uint32_t row = (std::uint32_t(bitmap.Width()) * 3 + 3) & ~3u;
  const std::uint32_t data = row * std::uint32_t(bitmap.Height());
  std::vector<std::uint8_t> out(54 + data, 0);
  const auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = std::uint8_t(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + data);
  put32(10, 54);
  put32(14, 40);
  put32(18, std::uint32_t(bitmap.Width()));
  put32(22, std::uint32_t(bitmap.Height()));
  out[26] = 1;
  out[28] = 24;
  put32(34, data);
  for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* dst = &out[54 + row * std::uint32_t(bitmap.Height() - 1 - y)];
    const TRGB32* src = bitmap.Row(y);
    for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
      dst[3 * x] = src[x].B;
      dst[3 * x + 1] = src[x].G;
      dst[3 * x + 2] = src[x].R;
    }
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

}  // namespace vorlendaze::testing
