// One PNG row, as stored, to 32-bit pixels: 8-bit B, G, R; low bit depths scaled to 8 bits
// (grey 1, 2, 4 bits: × 255, 85, 17), 16 bits scaled with rounding (v × 255 / 65535);
// palette entries past the PLTE black. A: the alpha channel of grey+alpha and RGBA pictures,
// scaled the same way; 0 for every other one (tRNS is not applied), as for BMP.
#pragma once

#include <cstdint>

#include "engine/pixels.h"
#include "image/png/png_session.h"

namespace vorlendaze::image::png {

// Converts the row's columns left .. right − 1 into out[0 .. right − left − 1].
void ConvertPngRow(const PngHeader& header, const std::uint8_t* row, std::int32_t left, std::int32_t right,
                   TRGB32* out);

}  // namespace vorlendaze::image::png
