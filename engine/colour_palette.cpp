/*
 * Numbers a picture's distinct 24-bit colours, or groups of colours that share a value, in the
 * order the pixels first show them, and writes each pixel's number to an index. One bit per
 * possible colour and a running count per 64-bit word turn a colour into its rank, which addresses
 * the arrays of numbers. Collect comes first, over the same pixels, because the later steps look
 * ranks up in its set. NumberByAppearance then suffices for single colours; groups need a value
 * per colour in numbers_, then RankValues, then NumberGroups.
 */
#include "engine/colour_palette.h"

#include <algorithm>
#include <bit>

namespace vorlendaze {

namespace {

// Can't clash with a real number: 24-bit colours give at most 0x01000000 of them.
constexpr std::uint32_t kUnnumbered = ~0u;
// In numbers_ between GroupByValue and NumberGroups: a group not numbered yet, by its rank.
constexpr std::uint32_t kGroupRank = 0x80000000u;

// Kept while it fits twice over: a re-read picture rarely changes its colour count much, and
// fresh memory is slow to touch.
void AssignKeepingMemory(std::vector<std::uint32_t>& v, std::size_t n, std::uint32_t value) {
  // With room for 1000, any n from 500 to 1000 keeps the memory and 499 frees it. Swapping
  // releases the old block before the new one is allocated, so the two never coexist.
  if (v.capacity() < n || v.capacity() / 2 > n) std::vector<std::uint32_t>().swap(v);
  v.assign(n, value);
}

}  // namespace

std::size_t ColourSet::Collect(const std::uint32_t* words, std::size_t n) {
  present_.resize(kWords);
  ranks_.resize(kWords);
  std::fill(present_.begin(), present_.end(), 0);
  for (std::size_t i = 0; i < n; ++i) {
    // The top byte is dropped, so pixels that differ only there count as one colour.
    const std::uint32_t colour = words[i] & 0x00FFFFFFu;
    present_[colour >> 6] |= std::uint64_t{1} << (colour & 63);
  }
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < kWords; ++w) {
    // Colours in the words before this one: words holding 3, 0 and 2 colours get 0, 3 and 3, and
    // the total is 5.
    ranks_[w] = count;
    count += std::uint32_t(std::popcount(present_[w]));
  }
  count_ = count;
  return count;
}

// Ascending, so the entry at r is the colour of rank r; the array needs room for as many entries
// as Collect counted.
void ColourSet::InOrder(std::uint32_t* colours) const {
  std::size_t at = 0;
  for (std::size_t w = 0; w < kWords; ++w) {
    for (std::uint64_t bits = present_[w]; bits != 0; bits &= bits - 1)
      colours[at++] = std::uint32_t(w << 6) | std::uint32_t(std::countr_zero(bits));
  }
}

std::size_t ColourPalette::Collect(const TRGB32* pixels, std::size_t n) {
  return colours_.Collect(reinterpret_cast<const std::uint32_t*>(pixels), n);
}

// The numbering loops, on x86-64 built twice: for processors with the popcount instruction,
// which halves their time, and for any x86-64. Elsewhere (64-bit ARM) population count is part
// of the baseline instruction set.
namespace {

struct Numbering {
  void (*by_appearance)(const ColourSet& colours, std::uint32_t* numbers, const TRGB32* pixels, std::size_t n,
                        std::uint32_t* index, std::uint32_t* first_colours);
  void (*groups)(const ColourSet& colours, std::uint32_t* numbers, std::uint32_t* group_numbers,
                 const TRGB32* pixels, std::size_t n, std::uint32_t* index, std::uint32_t* members);
};

// Inlined into each wrapper so that the loop is compiled for that wrapper's processor. Pixels A,
// B, A give the index 0, 1, 0 and first colours A, B.
[[gnu::always_inline]] inline void NumberPixels(const ColourSet& colours, std::uint32_t* numbers,
                                                const TRGB32* pixels, std::size_t n, std::uint32_t* index,
                                                std::uint32_t* first_colours) {
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t word = std::bit_cast<std::uint32_t>(pixels[i]);
    std::uint32_t& number = numbers[colours.RankOf(word)];
    if (number == kUnnumbered) {
      number = next++;
      first_colours[number] = word & 0x00FFFFFFu;
    }
    index[i] = number;
  }
}

// numbers holds each colour's group rank (with kGroupRank). In two sweeps, each with fewer
// random reads in flight than one sweep doing both: each pixel's group rank, a plain gather;
// then the groups numbered where first met. Last, each colour's number becomes its group's.
[[gnu::always_inline]] inline void NumberPixelGroups(const ColourSet& colours, std::uint32_t* numbers,
                                                     std::uint32_t* group_numbers, const TRGB32* pixels,
                                                     std::size_t n, std::uint32_t* index, std::uint32_t* members) {
  for (std::size_t i = 0; i < n; ++i)
    index[i] = numbers[colours.RankOf(std::bit_cast<std::uint32_t>(pixels[i]))] & ~kGroupRank;
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t& group = group_numbers[index[i]];
    if (group == kUnnumbered) {
      group = next++;
      // A group is represented by the colour of the first pixel that shows it.
      members[group] = std::bit_cast<std::uint32_t>(pixels[i]) & 0x00FFFFFFu;
    }
    index[i] = group;
  }
  // Every group has its number by now only if the pixels show every collected colour.
  for (std::size_t c = 0; c < colours.Count(); ++c) numbers[c] = group_numbers[numbers[c] & ~kGroupRank];
}

void ByAppearancePortably(const ColourSet& colours, std::uint32_t* numbers, const TRGB32* pixels, std::size_t n,
                          std::uint32_t* index, std::uint32_t* first_colours) {
  NumberPixels(colours, numbers, pixels, n, index, first_colours);
}
void GroupsPortably(const ColourSet& colours, std::uint32_t* numbers, std::uint32_t* group_numbers,
                    const TRGB32* pixels, std::size_t n, std::uint32_t* index, std::uint32_t* members) {
  NumberPixelGroups(colours, numbers, group_numbers, pixels, n, index, members);
}

#if defined(__x86_64__)
[[gnu::target("popcnt")]] void ByAppearanceWithPopcount(const ColourSet& colours, std::uint32_t* numbers,
                                                        const TRGB32* pixels, std::size_t n, std::uint32_t* index,
                                                        std::uint32_t* first_colours) {
  NumberPixels(colours, numbers, pixels, n, index, first_colours);
}
[[gnu::target("popcnt")]] void GroupsWithPopcount(const ColourSet& colours, std::uint32_t* numbers,
                                                  std::uint32_t* group_numbers, const TRGB32* pixels, std::size_t n,
                                                  std::uint32_t* index, std::uint32_t* members) {
  NumberPixelGroups(colours, numbers, group_numbers, pixels, n, index, members);
}

Numbering ChooseNumbering() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("popcnt")) return {ByAppearanceWithPopcount, GroupsWithPopcount};
  return {ByAppearancePortably, GroupsPortably};
}
#else
Numbering ChooseNumbering() { return {ByAppearancePortably, GroupsPortably}; }
#endif

// The processor is asked once, at the first call.
const Numbering& Numberings() {
  static const Numbering numbering = ChooseNumbering();
  return numbering;
}

}  // namespace

void ColourPalette::PrepareNumbers() { AssignKeepingMemory(numbers_, colours_.Count(), kUnnumbered); }

void ColourPalette::NumberByAppearance(const TRGB32* pixels, std::size_t n, std::uint32_t* index,
                                       std::uint32_t* colours) {
  PrepareNumbers();
  Numberings().by_appearance(colours_, numbers_.data(), pixels, n, index, colours);
}

// Values 50, 7, 50 make two groups with ranks 1, 0, 1. Only the low 24 bits of a value tell groups
// apart.
std::size_t ColourPalette::RankValues() {
  const std::size_t groups = values_.Collect(numbers_.data(), numbers_.size());
  for (std::uint32_t& number : numbers_) number = values_.RankOf(number) | kGroupRank;
  AssignKeepingMemory(group_numbers_, groups, kUnnumbered);
  return groups;
}

// Runs once per RankValues: afterwards numbers_ holds final numbers, which a second run would
// misread as ranks.
void ColourPalette::NumberGroups(const TRGB32* pixels, std::size_t n, std::uint32_t* index, std::uint32_t* members) {
  Numberings().groups(colours_, numbers_.data(), group_numbers_.data(), pixels, n, index, members);
}

}  // namespace vorlendaze
