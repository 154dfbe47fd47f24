// The bitmap a decode of a part of a picture writes into.
#pragma once

#include <string>

#include "engine/geometry.h"
#include "engine/pixels.h"

namespace vorlendaze::image {

// Gives `out` the size of `part`: an out of that size keeps its memory (a re-read decodes into
// it, with no fresh pages to fault in); another lets its pixels go before new ones are
// allocated, so never two pictures' worth. False with a reason for a size no bitmap may have.
inline bool SizeForPart(const Rect& part, Bitmap32& out, std::string& reason) {
  if (out.Width() == part.Width() && out.Height() == part.Height()) return true;
  out = Bitmap32{};
  if (out.SetSize(part.Width(), part.Height())) return true;
  reason = "bitmap too large (" + std::to_string(part.Width()) + " x " + std::to_string(part.Height()) +
           " pixels, 2 GiB or more)";
  return false;
}

}  // namespace vorlendaze::image
