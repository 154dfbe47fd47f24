// Feeds arbitrary bytes to the PNG reader (fuzz/picture_fuzz.h tells what is checked).
#include "fuzz/picture_fuzz.h"
#include "image/png/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return vorlendaze::fuzz::FuzzPicture<vorlendaze::image::png::PngPicture>(data, size);
}
