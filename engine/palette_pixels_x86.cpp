// The palette lookup with streaming stores, for processors with AVX: the pixels go to memory a
// whole cache line at a time without each line of the bitmap, far larger than the caches, being
// read first, and without pushing the palette out of the caches. The colours are read one by
// one: gathers are slower than plain loads on processors with the gather-data-sampling fix.
#include <immintrin.h>

#include <cstdint>

#include "engine/palette_pixels.h"

namespace vorlendaze::detail {

namespace {

bool HasAvx() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return has;
}

}  // namespace

__attribute__((target("avx"))) bool WritePixelsStreaming(const std::uint32_t* colours, const std::uint32_t* numbers,
                                                         TRGB32* pixels, std::size_t count) {
  if (!HasAvx()) return false;
  auto* out = reinterpret_cast<std::uint32_t*>(pixels);
  const auto* table = reinterpret_cast<const int*>(colours);
  std::size_t i = 0;
  // Up to the first cache line one by one: streaming stores want aligned targets.
  while (i < count && (reinterpret_cast<std::uintptr_t>(out + i) & 63) != 0) {
    out[i] = colours[numbers[i]];
    ++i;
  }
  for (; i + 16 <= count; i += 16) {
    const std::uint32_t* n = numbers + i;
    const __m256i low = _mm256_setr_epi32(table[n[0]], table[n[1]], table[n[2]], table[n[3]], table[n[4]],
                                          table[n[5]], table[n[6]], table[n[7]]);
    const __m256i high = _mm256_setr_epi32(table[n[8]], table[n[9]], table[n[10]], table[n[11]], table[n[12]],
                                           table[n[13]], table[n[14]], table[n[15]]);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), low);
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i + 8), high);
  }
  // Whoever reads the bitmap next sees the streamed pixels.
  _mm_sfence();
  for (; i < count; ++i) out[i] = colours[numbers[i]];
  return true;
}

}  // namespace vorlendaze::detail
