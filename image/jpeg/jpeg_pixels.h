// libjpeg-turbo's output rows to 32-bit pixels. Grey and RGB as decoded (YCbCr converted by
// the library); CMYK (and YCCK, which the library turns into CMYK) through
// R = (255 − C)(255 − K) / 255 and likewise G from M, B from Y, rounded — with Adobe's
// inverted values (an APP14 marker, as Photoshop writes) C, M, Y, K are 255 minus the stored
// ones, so R = C'K' / 255. A is 0: a JPEG has no alpha.
#pragma once

#include <cstdint>

#include "engine/pixels.h"

namespace vorlendaze::image::jpeg {

enum class JpegPixels { kGrey, kRgb, kCmyk, kInvertedCmyk };

// Bytes per pixel of the rows `kind` decodes to.
int PixelBytes(JpegPixels kind);

// Converts count pixels of row into out.
void ConvertJpegRow(JpegPixels kind, const std::uint8_t* row, std::int32_t count, TRGB32* out);

}  // namespace vorlendaze::image::jpeg
