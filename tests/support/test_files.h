// Files the tests put beside the program: 24-bit BMP pictures (made by the reader tests' builder),
// in a folder of their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/pixels.h"
#include "tests/support/bmp_builder.h"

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
  const std::vector<std::uint8_t> file = image::bmp::testing::Bmp24(bitmap);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
}

}  // namespace vorlendaze::testing
