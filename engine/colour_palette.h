// The distinct colours of a bitmap and each pixel's place among them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/pixels.h"

namespace vorlendaze {

// A presence bit per 24-bit colour (2 MiB) and the number of colours before each 64-bit
// word (1 MiB), so a colour's rank is one count plus one popcount. Buffers are kept
// across uses.
class ColourPalette {
 public:
  // Forgets the previous picture and marks the colours (R, G, B) of n pixels.
  // Returns the number of distinct colours.
  std::size_t Collect(const TRGB32* pixels, std::size_t n);

  // Numbers the collected colours in order of first appearance among the same n pixels,
  // so that neighbouring pixels of a smooth picture get nearby numbers: each pixel's number
  // goes to index, each colour (a pixel word with A = 0) to colours[its number].
  void NumberByAppearance(const TRGB32* pixels, std::size_t n, std::uint32_t* index,
                          std::uint32_t* colours);

  // The rank of a collected colour among all collected ones, ascending.
  std::uint32_t RankOf(TRGB32 pixel) const {
    const std::uint32_t colour = std::bit_cast<std::uint32_t>(pixel) & 0x00FFFFFFu;
    const std::uint64_t below = (std::uint64_t{1} << (colour & 63)) - 1;
    return ranks_[colour >> 6] + std::uint32_t(std::popcount(present_[colour >> 6] & below));
  }

  // Bytes held.
  std::size_t MemoryBytes() const {
    return present_.capacity() * sizeof(std::uint64_t) +
           (ranks_.capacity() + numbers_.capacity()) * sizeof(std::uint32_t);
  }

 private:
  static constexpr std::size_t kWords = (std::size_t{1} << 24) / 64;
  std::vector<std::uint64_t> present_;
  std::vector<std::uint32_t> ranks_;
  std::vector<std::uint32_t> numbers_;  // by rank: the colour's number by appearance
  std::size_t count_ = 0;
};

}  // namespace vorlendaze
