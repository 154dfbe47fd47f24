#include "engine/colour_palette.h"

#include <algorithm>
#include <bit>

namespace vorlendaze {

std::size_t ColourPalette::Collect(const TRGB32* pixels, std::size_t n) {
  present_.resize(kWords);
  ranks_.resize(kWords);
  std::fill(present_.begin(), present_.end(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t colour = std::bit_cast<std::uint32_t>(pixels[i]) & 0x00FFFFFFu;
    present_[colour >> 6] |= std::uint64_t{1} << (colour & 63);
  }
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < kWords; ++w) {
    ranks_[w] = count;
    count += std::uint32_t(std::popcount(present_[w]));
  }
  return count;
}

void ColourPalette::ListColours(std::uint32_t* colours) const {
  for (std::size_t w = 0; w < kWords; ++w) {
    for (std::uint64_t bits = present_[w]; bits != 0; bits &= bits - 1) {
      *colours++ = std::uint32_t(w * 64 + std::size_t(std::countr_zero(bits)));
    }
  }
}

}  // namespace vorlendaze
