// Decodes PNG images (the built-in preview picture) into the 32-bit bitmap.
#pragma once

#include <span>
#include <string>

#include "engine/pixels.h"

namespace vorlendaze::image {

// On failure returns false, sets reason, leaves out unchanged. A is set to 255.
bool DecodePng(std::span<const unsigned char> png, Bitmap32& out, std::string& reason);

}  // namespace vorlendaze::image
