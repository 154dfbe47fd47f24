/*
 * Moves pixels into, out of and between 32-bit bitmaps, putting off the write of a pass's result
 * while it can. A bitmap and its PendingPixels point at each other, and a method that sets or
 * clears one side does the same to the other. Before the pixels are handed out or resized, the
 * pending ones are settled: written if they still matter, dropped if nothing of them is kept.
 * Touch() gives changed content a new version, which also ends its tag.
 */
#include "engine/pixels.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/palette_pixels.h"

namespace vorlendaze {

Bitmap32::~Bitmap32() { DropPendingPixels(); }

Bitmap32::Bitmap32(const Bitmap32& other) : width_(other.width_), height_(other.height_) {
  // One PendingPixels points back at a single bitmap, so the copy cannot share it: the source is
  // written first.
  other.WritePendingPixels();
  pixels_ = other.pixels_;
  Touch();
}

Bitmap32& Bitmap32::operator=(const Bitmap32& other) {
  if (this != &other) {
    DropPendingPixels();
    other.WritePendingPixels();
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    Touch();
  }
  return *this;
}

// Pending pixels move with the bitmap's memory: they are written into it wherever it went.
Bitmap32::Bitmap32(Bitmap32&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      pixels_(std::move(other.pixels_)),
      pending_(std::exchange(other.pending_, nullptr)) {
  if (pending_ != nullptr) pending_->bitmap = this;
  other.pixels_.clear();
  Touch();
  other.Touch();
}

Bitmap32& Bitmap32::operator=(Bitmap32&& other) noexcept {
  if (this != &other) {
    DropPendingPixels();
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    pending_ = std::exchange(other.pending_, nullptr);
    if (pending_ != nullptr) pending_->bitmap = this;
    other.pixels_.clear();
    Touch();
    other.Touch();
  }
  return *this;
}

void Bitmap32::LeavePending(PendingPixels& pending) {
  DropPendingPixels();
  // The same PendingPixels may still serve another bitmap, which must be written before losing it.
  // If it served this one, the drop above already cleared pending.bitmap.
  if (pending.bitmap != nullptr && pending.bitmap != this) pending.bitmap->WritePendingPixels();
  pending.bitmap = this;
  pending_ = &pending;
  Touch();
}

void Bitmap32::WritePending() const {
  // pending_ must not be null here; WritePendingPixels() checks it.
  PendingPixels* pending = std::exchange(pending_, nullptr);
  pending->bitmap = nullptr;
  WritePixelsFromPalette(pending->colours, pending->numbers, pixels_.data(), pixels_.size(), 0);
}

void Bitmap32::DropPendingPixels() {
  if (pending_ != nullptr) std::exchange(pending_, nullptr)->bitmap = nullptr;
}

void Bitmap32::CopyRowPart(std::int32_t y, std::int32_t x, std::int32_t count, TRGB32* to) const {
  const std::size_t first = std::size_t(y) * std::size_t(width_) + std::size_t(x);
  if (pending_ == nullptr) {
    std::memcpy(to, pixels_.data() + first, std::size_t(count) * sizeof(TRGB32));
    return;
  }
  WritePixelsFromPalettePart(pending_->colours, pending_->numbers + first, to, std::size_t(count), pixels_.size());
}

bool Bitmap32::SizeAllowed(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1 || width > kMaxRowPixels) return false;
  // The product cannot overflow: with width capped above, even a height of 2^31 stays below 2^62.
  // 23170 × 23170 takes 2,147,395,600 bytes and passes; 23171 × 23171 does not.
  return width * height * std::int64_t{sizeof(TRGB32)} < kMaxBitmapBytes;
}

bool Bitmap32::SetSize(std::int32_t width, std::int32_t height) {
  const bool clear = width == 0 && height == 0;
  if (!clear && !SizeAllowed(width, height)) return false;
  if (width == width_ && height == height_) return true;
  // Settled before pixels_ is replaced, because WritePending() fills the vector at its current
  // size.
  if (clear)
    DropPendingPixels();
  else
    WritePendingPixels();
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
  WritePendingPixels();
  // The version changes when the pointer is handed out, not at each write through it.
  Touch();
  return reinterpret_cast<PRGB32Array>(pixels_.data() + std::size_t(y) * std::size_t(width_));
}

TRGB32* Bitmap32::Pixels() {
  WritePendingPixels();
  Touch();
  return pixels_.data();
}

}  // namespace vorlendaze
