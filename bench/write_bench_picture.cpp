// Writes one of the benchmark's 1920 × 1080 pictures as a 24-bit BMP, for benchmarks that run
// the saver itself with it as its Screensaver.bmp.
//   vorlendaze_bench_picture photo-like|noise OUT.bmp
#include <cstdio>
#include <cstring>

#include "bench/bench_pictures.h"

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "photo-like") != 0 && std::strcmp(argv[1], "noise") != 0)) {
    std::fprintf(stderr, "usage: vorlendaze_bench_picture photo-like|noise OUT.bmp\n");
    return 2;
  }
  using namespace vorlendaze;
  const Bitmap32 picture = std::strcmp(argv[1], "noise") == 0 ? NoisePicture() : PhotoLikePicture();
  if (!WriteBmp24(picture, argv[2])) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
