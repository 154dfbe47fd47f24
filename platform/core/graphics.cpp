#include "platform/core/graphics.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "image/bmp/bmp_reader.h"
#include "image/png_decoder.h"
#include "platform/core/application.h"
#include "platform/core/winapi.h"

namespace vorlendaze::toolkit {
namespace {

std::string LowerExtension(const std::string& file_name) {
  std::string ext = std::filesystem::path(file_name).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

}  // namespace

void TBitmap::SetWidth(std::int32_t Value) { Resize(Value, Height()); }
void TBitmap::SetHeight(std::int32_t Value) { Resize(Width(), Value); }

void TBitmap::Resize(std::int32_t width, std::int32_t height) {
  if (width == Width() && height == Height()) return;
  // A zero side empties the bitmap, as a 0-wide bitmap holds no pixels.
  if (width <= 0 || height <= 0) {
    pixels_.SetSize(0, 0);
    return;
  }
  pixels_.SetSize(width, height);
}

bool TPicture::LoadFromFile(const std::string& FileName) {
  std::string reason;
  Bitmap32 loaded;
  const std::string ext = LowerExtension(FileName);
  // The reader is the one the name asks for; the file read may be one the desktop put in
  // its place, and a failure names that one.
  const std::filesystem::path file =
      Desktop().FileToRead(std::filesystem::path(std::u8string(FileName.begin(), FileName.end())));
  bool ok = false;
  if (ext == ".bmp") {
    ok = image::bmp::LoadBmpFile(file, loaded, reason);
  } else {
    reason = "unknown picture format \"" + ext + "\"";
  }
  if (!ok) {
    const std::u8string name = file.u8string();
    ReportError("Cannot load picture \"" + std::string(name.begin(), name.end()) + "\": " + reason);
    return false;
  }
  Replace(std::move(loaded));
  return true;
}

bool TPicture::LoadFromPng(std::span<const unsigned char> png, std::string& reason) {
  Bitmap32 decoded;
  if (!image::DecodePng(png, decoded, reason)) return false;
  Replace(std::move(decoded));
  return true;
}

void TPicture::Replace(Bitmap32&& pixels) {
  bitmap_.Pixels() = std::move(pixels);
  if (OnChange) OnChange();
}

}  // namespace vorlendaze::toolkit
