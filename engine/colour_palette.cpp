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
  count_ = count;
  return count;
}

void ColourPalette::NumberByAppearance(const TRGB32* pixels, std::size_t n,
                                       std::uint32_t* index, std::uint32_t* colours) {
  constexpr std::uint32_t kUnnumbered = ~0u;
  if (numbers_.capacity() != count_) std::vector<std::uint32_t>().swap(numbers_);
  numbers_.assign(count_, kUnnumbered);
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t& number = numbers_[RankOf(pixels[i])];
    if (number == kUnnumbered) {
      number = next++;
      colours[number] = std::bit_cast<std::uint32_t>(pixels[i]) & 0x00FFFFFFu;
    }
    index[i] = number;
  }
}

}  // namespace vorlendaze
