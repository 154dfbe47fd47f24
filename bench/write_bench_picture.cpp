// Writes one of the benchmark's 1920 × 1080 pictures as a 24-bit BMP, for benchmarks that run
// the saver itself with it as its Screensaver.bmp.
//   vorlendaze_bench_picture photo-like|noise OUT.bmp
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_pictures.h"

namespace {

void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "photo-like") != 0 && std::strcmp(argv[1], "noise") != 0)) {
    std::fprintf(stderr, "usage: vorlendaze_bench_picture photo-like|noise OUT.bmp\n");
    return 2;
  }
  using namespace vorlendaze;
  const Bitmap32 picture = std::strcmp(argv[1], "noise") == 0 ? NoisePicture() : PhotoLikePicture();
  const std::size_t stride = (std::size_t(picture.Width()) * 3 + 3) / 4 * 4;
  const std::size_t pixel_bytes = stride * std::size_t(picture.Height());
  std::vector<std::uint8_t> out(54 + pixel_bytes, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, std::uint32_t(out.size()));
  Put32(out, 10, 54);
  Put32(out, 14, 40);
  Put32(out, 18, std::uint32_t(picture.Width()));
  Put32(out, 22, std::uint32_t(picture.Height()));  // bottom-up
  out[26] = 1;
  out[28] = 24;
  Put32(out, 34, std::uint32_t(pixel_bytes));
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    std::uint8_t* row = out.data() + 54 + stride * std::size_t(picture.Height() - 1 - y);
    for (std::int32_t x = 0; x < picture.Width(); ++x) {
      const TRGB32 p = picture.Row(y)[x];
      row[3 * x] = p.B;
      row[3 * x + 1] = p.G;
      row[3 * x + 2] = p.R;
    }
  }
  std::FILE* file = std::fopen(argv[2], "wb");
  if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
