// Processors other than x86 stream no stores: the plain loop is the one taken.
#include "engine/palette_pixels.h"

namespace vorlendaze::detail {

bool WritePixelsStreaming(const std::uint32_t*, const std::uint32_t*, TRGB32*, std::size_t) { return false; }

}  // namespace vorlendaze::detail
