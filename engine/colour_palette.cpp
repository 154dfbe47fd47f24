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

// The numbering loop, on x86-64 built twice: for processors with the popcount instruction,
// which halves its time, and for any x86-64. Elsewhere (64-bit ARM) population count is part
// of the baseline instruction set.
namespace {

using Numbering = void (*)(const ColourPalette& palette, std::uint32_t* numbers,
                           const TRGB32* pixels, std::size_t n, std::uint32_t* index,
                           std::uint32_t* colours);

[[gnu::always_inline]] inline void NumberPixels(const ColourPalette& palette, std::uint32_t* numbers,
                                                const TRGB32* pixels, std::size_t n,
                                                std::uint32_t* index, std::uint32_t* colours) {
  constexpr std::uint32_t kUnnumbered = ~0u;
  std::uint32_t next = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t& number = numbers[palette.RankOf(pixels[i])];
    if (number == kUnnumbered) {
      number = next++;
      colours[number] = std::bit_cast<std::uint32_t>(pixels[i]) & 0x00FFFFFFu;
    }
    index[i] = number;
  }
}

void NumberPortably(const ColourPalette& palette, std::uint32_t* numbers, const TRGB32* pixels,
                    std::size_t n, std::uint32_t* index, std::uint32_t* colours) {
  NumberPixels(palette, numbers, pixels, n, index, colours);
}

#if defined(__x86_64__)
[[gnu::target("popcnt")]] void NumberWithPopcount(const ColourPalette& palette, std::uint32_t* numbers,
                                                  const TRGB32* pixels, std::size_t n,
                                                  std::uint32_t* index, std::uint32_t* colours) {
  NumberPixels(palette, numbers, pixels, n, index, colours);
}

Numbering ChooseNumbering() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") ? NumberWithPopcount : NumberPortably;
}
#else
Numbering ChooseNumbering() { return NumberPortably; }
#endif

}  // namespace

void ColourPalette::NumberByAppearance(const TRGB32* pixels, std::size_t n,
                                       std::uint32_t* index, std::uint32_t* colours) {
  // Kept while it fits twice over: a re-read picture rarely changes its colour count much,
  // and fresh memory is slow to touch.
  if (numbers_.capacity() < count_ || numbers_.capacity() / 2 > count_) {
    std::vector<std::uint32_t>().swap(numbers_);
  }
  numbers_.assign(count_, ~0u);
  static const Numbering number = ChooseNumbering();
  number(*this, numbers_.data(), pixels, n, index, colours);
}

}  // namespace vorlendaze
