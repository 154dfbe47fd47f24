// Writes every state of a picture the saver can show, each as raw 8-bit RGB, top row first:
// DIR/0.rgb, the picture as read (shown before the first pass), and DIR/1.rgb ... DIR/71.rgb,
// the picture after that many hue passes. There are 72: the re-read comes on passes 71, 142,
// ..., and each re-read pass also converts once, so from the second cycle on 71 passes follow
// a re-read before the next (pass 141 shows state 71, a state the first cycle never reaches).
// For the end-to-end tests, which compare screenshots with them.
//   x11_cycle_states PICTURE DIR   (BMP, PNG or JPEG, decoded as the saver decodes it)
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/hue_cycle.h"
#include "image/picture_file.h"

namespace {

bool WriteState(const vorlendaze::Bitmap32& bitmap, const std::string& file) {
  std::vector<char> rgb(bitmap.PixelCount() * 3);
  const vorlendaze::TRGB32* p = bitmap.Pixels();
  for (std::size_t i = 0; i < bitmap.PixelCount(); ++i) {
    rgb[i * 3] = char(p[i].R);
    rgb[i * 3 + 1] = char(p[i].G);
    rgb[i * 3 + 2] = char(p[i].B);
  }
  std::ofstream out(file, std::ios::binary);
  out.write(rgb.data(), std::streamsize(rgb.size()));
  return bool(out.flush());
}

}  // namespace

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
  for (int pass = 0; pass <= 71; ++pass) {
    if (pass > 0) cycle.Pass(bitmap);
    const std::string file = std::string(argv[2]) + "/" + std::to_string(pass) + ".rgb";
    if (!WriteState(bitmap, file)) {
      std::fprintf(stderr, "x11_cycle_states: %s: cannot write\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
