// The distinct colours of a bitmap and each pixel's place among them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/pixels.h"

namespace vorlendaze {

// A presence bit per 24-bit colour (2 MiB) and the number of colours before each 64-bit
// word (1 MiB), so a colour's palette index is one rank plus one popcount. Palette order
// is ascending colour value. Buffers are kept across uses.
class ColourPalette {
 public:
  // Forgets the previous picture and marks the colours (R, G, B) of n pixels.
  // Returns the number of distinct colours.
  std::size_t Collect(const TRGB32* pixels, std::size_t n);

  // The distinct colours as pixel words with A = 0, ascending; palette indices refer to
  // this order.
  void ListColours(std::uint32_t* colours) const;

  // The palette index of a collected colour.
  std::uint32_t IndexOf(TRGB32 pixel) const {
    const std::uint32_t colour = std::bit_cast<std::uint32_t>(pixel) & 0x00FFFFFFu;
    const std::uint64_t below = (std::uint64_t{1} << (colour & 63)) - 1;
    return ranks_[colour >> 6] + std::uint32_t(std::popcount(present_[colour >> 6] & below));
  }

  // Bytes held.
  std::size_t MemoryBytes() const {
    return present_.capacity() * sizeof(std::uint64_t) + ranks_.capacity() * sizeof(std::uint32_t);
  }

 private:
  static constexpr std::size_t kWords = (std::size_t{1} << 24) / 64;
  std::vector<std::uint64_t> present_;
  std::vector<std::uint32_t> ranks_;
};

}  // namespace vorlendaze
