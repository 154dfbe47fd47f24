// The PNG and JPEG fuzzers' shared check. Beyond the sanitizers' own: a picture that opens
// decodes a part (the top-left, at most 256 × 256, so that a declared size of 65500 rows
// cannot make one input slow) into exactly that part's size, or gives a reason and leaves the
// bitmap empty; a second decode into the same bitmap gives the same pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/geometry.h"
#include "engine/pixels.h"
#include "image/file/byte_source.h"

namespace vorlendaze::fuzz {

template <typename Picture>
int FuzzPicture(const std::uint8_t* data, std::size_t size) {
  image::MemoryBytes bytes({data, size});
  Picture picture;
  std::string reason;
  if (!picture.Open(bytes, reason)) {
    if (reason.empty()) std::abort();
    return 0;
  }
  if (picture.Width() <= 0 || picture.Height() <= 0) std::abort();
  const Rect part{0, 0, std::min(picture.Width(), 256), std::min(picture.Height(), 256)};
  Bitmap32 out;
  if (!picture.Decode(part, out, reason)) {
    if (reason.empty() || !out.Empty()) std::abort();
    return 0;
  }
  if (out.Width() != part.Width() || out.Height() != part.Height()) std::abort();
  const Bitmap32 first = out;
  std::string again;
  if (!picture.Decode(part, out, again) ||
      std::memcmp(first.Pixels(), out.Pixels(), out.PixelCount() * sizeof(TRGB32)) != 0) {
    std::abort();
  }
  return 0;
}

}  // namespace vorlendaze::fuzz
