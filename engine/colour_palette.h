// The distinct colours of a bitmap and each pixel's place among them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/pixels.h"

namespace vorlendaze {

// A set of 24-bit colours: a presence bit per colour (2 MiB) and the number of colours before
// each 64-bit word (1 MiB), so a colour's rank is one count plus one popcount.
class ColourSet {
 public:
  // Forgets the previous colours and marks those (bits 0-23) of n words; returns how many
  // distinct ones there are.
  std::size_t Collect(const std::uint32_t* words, std::size_t n);
  bool Contains(std::uint32_t word) const {
    const std::uint32_t colour = word & 0x00FFFFFFu;
    return (present_[colour >> 6] >> (colour & 63) & 1) != 0;
  }
  // The rank of a collected colour among all collected ones, ascending.
  std::uint32_t RankOf(std::uint32_t word) const {
    const std::uint32_t colour = word & 0x00FFFFFFu;
    const std::uint64_t below = (std::uint64_t{1} << (colour & 63)) - 1;
    return ranks_[colour >> 6] + std::uint32_t(std::popcount(present_[colour >> 6] & below));
  }
  // The collected colours in ascending order (bits 24-31 zero).
  void InOrder(std::uint32_t* colours) const;
  std::size_t Count() const { return count_; }
  std::size_t MemoryBytes() const {
    return present_.capacity() * sizeof(std::uint64_t) + ranks_.capacity() * sizeof(std::uint32_t);
  }

 private:
  static constexpr std::size_t kWords = (std::size_t{1} << 24) / 64;
  std::vector<std::uint64_t> present_;
  std::vector<std::uint32_t> ranks_;
  std::size_t count_ = 0;
};

// The distinct colours of a bitmap, numbered. Buffers are kept across uses.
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

  // Numbering by what a function makes of the colours, in two steps. First GroupByValue hands
  // `map(colours, count)` the collected colours in ascending order (A = 0) to replace each by
  // its value (bits 0-23 count); colours of one value form a group. It returns the number of
  // groups. Then NumberGroups numbers the groups in order of first appearance among the same
  // n pixels: each pixel's group number goes to index, and one colour of each group (A = 0) to
  // members[its number].
  template <typename Map>
  std::size_t GroupByValue(Map map) {
    PrepareNumbers();
    colours_.InOrder(numbers_.data());
    map(numbers_.data(), numbers_.size());
    return RankValues();
  }
  void NumberGroups(const TRGB32* pixels, std::size_t n, std::uint32_t* index, std::uint32_t* members);

  bool Contains(TRGB32 pixel) const { return colours_.Contains(std::bit_cast<std::uint32_t>(pixel)); }
  // The rank of a collected colour among all collected ones, ascending.
  std::uint32_t RankOf(TRGB32 pixel) const { return colours_.RankOf(std::bit_cast<std::uint32_t>(pixel)); }
  // The number the last numbering gave a collected colour (its group's, after NumberGroups).
  std::uint32_t NumberOf(TRGB32 pixel) const { return numbers_[RankOf(pixel)]; }

  // Bytes held.
  std::size_t MemoryBytes() const {
    return colours_.MemoryBytes() + values_.MemoryBytes() +
           (numbers_.capacity() + group_numbers_.capacity()) * sizeof(std::uint32_t);
  }

 private:
  // numbers_ sized for the collected colours, its memory kept where it fits.
  void PrepareNumbers();
  // numbers_ holds each colour's value: replaces it by the value's rank among all values.
  std::size_t RankValues();

  ColourSet colours_;
  ColourSet values_;                         // GroupByValue's values
  std::vector<std::uint32_t> numbers_;       // by rank: the colour's number
  std::vector<std::uint32_t> group_numbers_; // by value rank: the group's number
};

}  // namespace vorlendaze
