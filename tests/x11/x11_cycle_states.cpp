// Writes the 70 states of one hue cycle of a picture, as the saver shows them after passes
// 1..70, each as raw 8-bit RGB, top row first: DIR/1.rgb ... DIR/70.rgb. For the end-to-end
// tests, which compare screenshots with them.
//   x11_cycle_states PICTURE DIR   (BMP, PNG or JPEG, decoded as the saver decodes it)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/hue_cycle.h"
#include "image/picture_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: x11_cycle_states PICTURE DIR\n");
    return 2;
  }
  vorlendaze::Bitmap32 bitmap;
  std::string reason;
  if (!vorlendaze::image::LoadPictureFile(argv[1], bitmap, reason)) {
    std::fprintf(stderr, "x11_cycle_states: %s: %s\n", argv[1], reason.c_str());
    return 1;
  }
  vorlendaze::HueCycle cycle;
  std::vector<char> rgb(bitmap.PixelCount() * 3);
  for (int pass = 1; pass <= 70; ++pass) {
    cycle.Pass(bitmap);
    const vorlendaze::TRGB32* p = bitmap.Pixels();
    for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
      rgb[i * 3] = char(p[i].R);
      rgb[i * 3 + 1] = char(p[i].G);
      rgb[i * 3 + 2] = char(p[i].B);
    }
    std::ofstream(std::string(argv[2]) + "/" + std::to_string(pass) + ".rgb", std::ios::binary)
        .write(rgb.data(), std::streamsize(rgb.size()));
  }
  return 0;
}
