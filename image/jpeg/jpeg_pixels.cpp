/*
 * Turns one decoded JPEG row into TRGB32 pixels, blue first, with a loop for each layout.
 * PixelBytes gives the source step these loops use, so the two must change together.
 */
#include "image/jpeg/jpeg_pixels.h"

namespace vorlendaze::image::jpeg {
namespace {

// Adding 127 rounds to the nearest: 100 and 129 give 13027 / 255 = 51, where plain division would
// give 50.
std::uint8_t Ink(std::uint32_t a, std::uint32_t b) { return std::uint8_t((a * b + 127) / 255); }

}  // namespace

int PixelBytes(JpegPixels kind) {
  switch (kind) {
    case JpegPixels::kGrey: return 1;
    case JpegPixels::kRgb: return 3;
    default: return 4;
  }
}

void ConvertJpegRow(JpegPixels kind, const std::uint8_t* row, std::int32_t count, TRGB32* out) {
  switch (kind) {
    case JpegPixels::kGrey:
      for (std::int32_t x = 0; x < count; ++x) out[x] = TRGB32{row[x], row[x], row[x], 0};
      break;
    case JpegPixels::kRgb:
      for (std::int32_t x = 0; x < count; ++x, row += 3) out[x] = TRGB32{row[2], row[1], row[0], 0};
      break;
    case JpegPixels::kCmyk:
      for (std::int32_t x = 0; x < count; ++x, row += 4) {
        // k is the light the black ink lets through: 255 without black, 0 at full black, which
        // makes all three channels 0.
        const std::uint32_t k = 255u - row[3];
        out[x] = TRGB32{Ink(255u - row[2], k), Ink(255u - row[1], k), Ink(255u - row[0], k), 0};
      }
      break;
    case JpegPixels::kInvertedCmyk:
      for (std::int32_t x = 0; x < count; ++x, row += 4) {
        out[x] = TRGB32{Ink(row[2], row[3]), Ink(row[1], row[3]), Ink(row[0], row[3]), 0};
      }
      break;
  }
}

}  // namespace vorlendaze::image::jpeg
