// Writes one of the benchmark's pictures as a 24-bit BMP, for benchmarks that run the saver
// itself with it as its Screensaver.bmp; 1920 × 1080 unless a size is given.
//   vorlendaze_bench_picture photo-like|grainy|noise OUT.bmp [WIDTHxHEIGHT]
#include <cstdio>
#include <cstring>

#include "bench/bench_pictures.h"

int main(int argc, char** argv) {
  int width = vorlendaze::kBenchWidth, height = vorlendaze::kBenchHeight;
  const bool grainy = argc >= 3 && std::strcmp(argv[1], "grainy") == 0;
  const bool known =
      argc >= 3 && (std::strcmp(argv[1], "photo-like") == 0 || grainy || std::strcmp(argv[1], "noise") == 0);
  char rest = 0;
  const bool sized = argc == 4 && std::sscanf(argv[3], "%dx%d%c", &width, &height, &rest) == 2 && width > 0 &&
                     height > 0 && width <= 16384 && height <= 16384;
  const bool noise = known && std::strcmp(argv[1], "noise") == 0;
  if (!known || (argc != 3 && !sized) || (noise && sized)) {
    std::fprintf(stderr, "usage: vorlendaze_bench_picture photo-like|grainy OUT.bmp [WIDTHxHEIGHT]\n"
                         "       vorlendaze_bench_picture noise OUT.bmp\n");
    return 2;
  }
  using namespace vorlendaze;
  const Bitmap32 picture =
      noise ? NoisePicture() : grainy ? GrainyPhotoPicture(width, height) : PhotoLikePicture(width, height);
  if (!WriteBmp24(picture, argv[2])) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
