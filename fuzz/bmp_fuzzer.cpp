// Feeds arbitrary bytes to the BMP reader. Beyond the sanitizers' checks, a decode either
// gives a bitmap of an allowed size or a reason, and a refusal leaves the bitmap as it was.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "image/bmp/bmp_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlendaze;
  Bitmap32 bitmap;
  bitmap.SetSize(1, 1);
  bitmap.Pixels()[0] = TRGB32{1, 2, 3, 4};
  std::string reason;
  if (image::bmp::DecodeBmp(std::span(data, size), bitmap, reason)) {
    if (!reason.empty() || !Bitmap32::SizeAllowed(bitmap.Width(), bitmap.Height()) ||
        bitmap.PixelCount() != std::size_t(bitmap.Width()) * std::size_t(bitmap.Height())) {
      std::abort();
    }
  } else if (reason.empty() || bitmap.Width() != 1 || bitmap.Pixels()[0].A != 4) {
    std::abort();
  }
  return 0;
}
