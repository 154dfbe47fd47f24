// The benchmark's 1920 × 1080 pictures.
#pragma once

#include <cstddef>

#include "engine/pixels.h"

namespace vorlendaze {

inline constexpr int kBenchWidth = 1920;
inline constexpr int kBenchHeight = 1080;

// Photo-like: smooth saturated hue bands, soft rings and shaded discs, opaque.
Bitmap32 PhotoLikePicture();

// The worst case: random colours, about two million distinct ones, opaque.
Bitmap32 NoisePicture();

// Writes the bitmap as a 24-bit bottom-up BMP; false when the file could not be written.
bool WriteBmp24(const Bitmap32& bitmap, const char* path);

}  // namespace vorlendaze
