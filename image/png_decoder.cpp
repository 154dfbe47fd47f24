/*
 * Turns PNG bytes in memory into a Bitmap32 through stb_image, whose implementation is compiled
 * here for PNG only.
 */
#include "image/png_decoder.h"

#include <climits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

namespace vorlendaze::image {

bool DecodePng(std::span<const unsigned char> png, Bitmap32& out, std::string& reason) {
  // stb_image takes the length as an int.
  if (png.size() > std::size_t(INT_MAX)) {
    reason = "PNG image too large";
    return false;
  }
  int width = 0, height = 0, channels = 0;
  // Three channels are requested whatever the file stores; the loop's indexing relies on it.
  stbi_uc* rgb = stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 3);
  if (rgb == nullptr) {
    reason = std::string("bad PNG image: ") + stbi_failure_reason();
    return false;
  }
  Bitmap32 decoded;
  if (!decoded.SetSize(width, height)) {
    stbi_image_free(rgb);
    reason = "PNG image too large";
    return false;
  }
  TRGB32* pixel = decoded.Pixels();
  for (std::size_t i = 0, n = std::size_t(width) * std::size_t(height); i < n; ++i) {
    // Reorders R, G, B bytes to B, G, R: pixel 1 takes bytes 5, 4, 3.
    pixel[i] = TRGB32{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 255};
  }
  stbi_image_free(rgb);
  out = std::move(decoded);
  return true;
}

}  // namespace vorlendaze::image
