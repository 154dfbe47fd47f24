// Pictures and bitmaps: what a picture control shows and the hue loop edits in place.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/pixels.h"
#include "platform/core/types.h"

namespace vorlendaze::toolkit {

// A bitmap held at 32 bits per pixel, B, G, R, A, top row first.
class TBitmap : public TObject {
 public:
  // Every bitmap is held at 32 bits from loading on, so pf32bit is already the format.
  TPixelFormat PixelFormat() const { return pf32bit; }
  void SetPixelFormat(TPixelFormat) {}

  std::int32_t Width() const { return pixels_.Width(); }
  std::int32_t Height() const { return pixels_.Height(); }
  // Resizing keeps the overlapping top-left pixels; the same size changes nothing. A zero or
  // negative side empties the bitmap; a size too large to hold leaves it as it is.
  void SetWidth(std::int32_t Value);
  void SetHeight(std::int32_t Value);

  // Row y, 0 = top.
  PRGB32Array ScanLine(std::int32_t y) { return pixels_.ScanLine(y); }

  Bitmap32& Pixels() { return pixels_; }
  const Bitmap32& Pixels() const { return pixels_; }

 private:
  void Resize(std::int32_t width, std::int32_t height);
  Bitmap32 pixels_;
};

// A picture: a bitmap read from a file or from embedded PNG bytes.
class TPicture : public TObject {
 public:
  // Replaces the picture with the file's contents, the reader chosen by the extension (.bmp);
  // the file read is the one the desktop names for it (Backend::FileToRead).
  // On failure reports "Cannot load picture "<file>": <reason>" the desktop's way (which also
  // makes the program's exit status 1), keeps the picture as it was, and returns false.
  bool LoadFromFile(const std::string& FileName);
  // Replaces the picture with a PNG image held in memory; false and reason on failure.
  bool LoadFromPng(std::span<const unsigned char> png, std::string& reason);

  TBitmap* Bitmap() { return &bitmap_; }
  std::int32_t Width() const { return bitmap_.Width(); }
  std::int32_t Height() const { return bitmap_.Height(); }

  // Called after every replacement (the picture control resizes and repaints).
  std::function<void()> OnChange;

 private:
  void Replace(Bitmap32&& pixels);
  TBitmap bitmap_;
};

}  // namespace vorlendaze::toolkit
