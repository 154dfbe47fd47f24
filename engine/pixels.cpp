#include "engine/pixels.h"

#include <algorithm>
#include <utility>

namespace vorlendaze {

Bitmap32::Bitmap32(const Bitmap32& other)
    : width_(other.width_), height_(other.height_), pixels_(other.pixels_) {
  Touch();
}

Bitmap32& Bitmap32::operator=(const Bitmap32& other) {
  if (this != &other) {
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    Touch();
  }
  return *this;
}

Bitmap32::Bitmap32(Bitmap32&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::move(other.pixels_)) {
  other.pixels_.clear();
  Touch();
  other.Touch();
}

Bitmap32& Bitmap32::operator=(Bitmap32&& other) noexcept {
  if (this != &other) {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    other.pixels_.clear();
    Touch();
    other.Touch();
  }
  return *this;
}

bool Bitmap32::SizeAllowed(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1 || width > kMaxRowPixels) return false;
  return width * height * std::int64_t{sizeof(TRGB32)} < kMaxBitmapBytes;
}

bool Bitmap32::SetSize(std::int32_t width, std::int32_t height) {
  const bool clear = width == 0 && height == 0;
  if (!clear && !SizeAllowed(width, height)) return false;
  if (width == width_ && height == height_) return true;
  std::vector<TRGB32> resized(std::size_t(width) * std::size_t(height), TRGB32{0, 0, 0, 0});
  const std::int32_t keep_w = std::min(width, width_);
  const std::int32_t keep_h = std::min(height, height_);
  for (std::int32_t y = 0; y < keep_h; ++y) {
    std::copy_n(Row(y), keep_w, resized.data() + std::size_t(y) * std::size_t(width));
  }
  pixels_ = std::move(resized);
  width_ = width;
  height_ = height;
  Touch();
  return true;
}

PRGB32Array Bitmap32::ScanLine(std::int32_t y) {
  Touch();
  return reinterpret_cast<PRGB32Array>(pixels_.data() + std::size_t(y) * std::size_t(width_));
}

TRGB32* Bitmap32::Pixels() {
  Touch();
  return pixels_.data();
}

}  // namespace vorlendaze
