// The benchmark's pictures: 1920 × 1080 unless a size is given (the photo-like one also at
// 3840 × 2160, the 4K displays' size).
#pragma once

#include <cstddef>

#include "engine/pixels.h"

namespace vorlendaze {

inline constexpr int kBenchWidth = 1920;
inline constexpr int kBenchHeight = 1080;
inline constexpr int kBench4KWidth = 3840;
inline constexpr int kBench4KHeight = 2160;

// Photo-like: smooth saturated hue bands, soft rings and shaded discs, opaque; the same scene
// at any size (about 650,000 colours at 1920 × 1080, 1.6 million at 3840 × 2160).
Bitmap32 PhotoLikePicture(int width = kBenchWidth, int height = kBenchHeight);

// A photo as a camera takes it: a smooth scene (sky, hills, soft lit shapes) under
// camera-like grain, independent per pixel, stronger in the shadows, with some colour noise,
// so most neighbouring pixels differ; the same scene and grain statistics at any size (about
// 1.2 million colours at 1920 × 1080, 2.4 million at 3840 × 2160), opaque.
Bitmap32 GrainyPhotoPicture(int width = kBenchWidth, int height = kBenchHeight);

// The worst case: random colours, about two million distinct ones, opaque.
Bitmap32 NoisePicture();

// Writes the bitmap as a 24-bit bottom-up BMP; false when the file could not be written.
bool WriteBmp24(const Bitmap32& bitmap, const char* path);

}  // namespace vorlendaze
