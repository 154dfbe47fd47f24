// HueTables::Pass on eight pixel words at a time, for processors with AVX2: the same
// comparisons and layout table, read by gathers; the intensities are worked out instead of
// read from the 2 MiB table, which random colours would miss in the caches.
#include <immintrin.h>

#include <cstring>

#include "engine/colour.h"
#include "engine/hue_tables.h"

namespace vorlendaze {

// The constructor stores this answer in avx2_, which PassAll and PassAllAvx2 test before entering
// the vector code.
bool HueTables::ProcessorHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// The target attribute allows AVX2 instructions in this function alone, so it must run only where
// avx2_ is true. Each block is loaded whole before its result is stored, which lets out be the
// same buffer as in.
__attribute__((target("avx2"))) void HueTables::PassAllWithAvx2(const void* in, void* out,
                                                                std::size_t n,
                                                                std::uint32_t keep,
                                                                std::uint32_t add) const {
  const auto* from = static_cast<const unsigned char*>(in);
  auto* to = static_cast<unsigned char*>(out);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i word16 = _mm256_set1_epi32(0xFFFF);
  const __m256i shift_bits = _mm256_set1_epi32(0x18);
  const __m256i keep_mask = _mm256_set1_epi32(int(keep));
  const __m256i add_bits = _mm256_set1_epi32(int(add));
  const __m256i one = _mm256_set1_epi32(1), two = _mm256_set1_epi32(2), four = _mm256_set1_epi32(4);
  const __m256i c255 = _mm256_set1_epi32(255), c15300 = _mm256_set1_epi32(15300);
  const __m256i c30600 = _mm256_set1_epi32(30600);
  const __m256 c510f = _mm256_set1_ps(510.0f), c30600f = _mm256_set1_ps(30600.0f);
  // ShapeKey has eight values and a register eight 32-bit lanes, so each Shape field fits one
  // register and a permute by key replaces a memory lookup.
  alignas(32) std::int32_t offsets[8], middle_shifts[8];
  for (int key = 0; key < 8; ++key) {
    offsets[key] = std::int32_t(shapes_[std::size_t(key)].hue_offset);
    middle_shifts[key] = std::int32_t(shapes_[std::size_t(key)].middle_shift);
  }
  const __m256i offset_of = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets));
  const __m256i middle_shift_of = _mm256_load_si256(reinterpret_cast<const __m256i*>(middle_shifts));
  // Gathers fetch 32-bit ints, though the entries are 16 bits wide.
  const int* layouts = reinterpret_cast<const int*>(pass_layouts_.data());

  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 4 * i));
    const __m256i b = _mm256_and_si256(v, byte);
    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(v, 8), byte);
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(v, 16), byte);
    const __m256i maximum = _mm256_max_epi32(_mm256_max_epi32(r, g), b);
    const __m256i minimum = _mm256_min_epi32(_mm256_min_epi32(r, g), b);
    // ShapeKey: (r >= g) | (g >= b) << 1 | (r >= b) << 2, as "not less than".
    const __m256i key = _mm256_or_si256(
        _mm256_or_si256(_mm256_andnot_si256(_mm256_cmpgt_epi32(g, r), one),
                        _mm256_andnot_si256(_mm256_cmpgt_epi32(b, g), two)),
        _mm256_andnot_si256(_mm256_cmpgt_epi32(b, r), four));
    const __m256i offset = _mm256_permutevar8x32_epi32(offset_of, key);
    const __m256i middle =
        _mm256_and_si256(_mm256_srlv_epi32(v, _mm256_permutevar8x32_epi32(middle_shift_of, key)), byte);
    const __m256i diff = _mm256_sub_epi32(maximum, minimum);
    // Computes kTriangle[diff] instead of gathering it: diff 100 gives 100 * 101 / 2 = 5050.
    const __m256i diff_triangle = _mm256_srli_epi32(_mm256_mullo_epi32(diff, _mm256_add_epi32(diff, one)), 1);
    const __m256i at = _mm256_add_epi32(_mm256_add_epi32(offset, diff_triangle), _mm256_sub_epi32(maximum, middle));
    // Scale 2 steps by 16-bit entries, but each lane reads 4 bytes, so the mask drops the
    // neighbouring entry. For the last entry the extra bytes fall in kGatherSlack.
    const __m256i layout = _mm256_and_si256(_mm256_i32gather_epi32(layouts, at, 2), word16);

    // S, t1 and the column's intensity from exact integers through binary32 divisions: every
    // numerator is below 2^24, so only exact quotients can round to an integer and their
    // floor is the rounded value. The one case this misses, an intensity exactly half-way
    // (t1 never is, 255 being odd), takes the extended-precision arithmetic itself.
    const __m256i s = _mm256_cvttps_epi32(_mm256_div_ps(
        _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_mullo_epi32(diff, c255), _mm256_srli_epi32(maximum, 1))),
        _mm256_cvtepi32_ps(_mm256_max_epi32(maximum, one))));
    // IntensityT1's formula, (2n + 255) / 510. With maximum 200 and minimum 100, s is 25600 / 200
    // = 128, n1 is 127 * 200 = 25400, and 51055 / 510 truncates to 100.
    const __m256i n1 = _mm256_mullo_epi32(_mm256_sub_epi32(c255, s), maximum);
    const __m256i t1 = _mm256_cvttps_epi32(
        _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_add_epi32(n1, n1), c255)), c510f));
    const __m256i column = _mm256_and_si256(layout, _mm256_set1_epi32(63));
    // IntensityT2's numerator divided by 6, since d = 6 * column and 91800 / 6 = 15300. s * column
    // is at most 255 * 60 = 15300, so this never goes negative and truncation equals floor. Inside
    // this block n hides the word count.
    const __m256i n = _mm256_mullo_epi32(_mm256_sub_epi32(c15300, _mm256_mullo_epi32(s, column)), maximum);
    const __m256i twice_plus_half = _mm256_add_epi32(_mm256_add_epi32(n, n), c15300);
    // With s 128, column 30 and maximum 200, n is 2292000 and 4599300 / 30600 truncates to 150.
    __m256i tx = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(twice_plus_half), c30600f));
    // An exact quotient means n / 15300 ends in one half. For s 255, column 1 and maximum 30 it is
    // 29.5: twice_plus_half is 918000, exactly 30 * 30600.
    const __m256i half_way = _mm256_cmpeq_epi32(_mm256_mullo_epi32(tx, c30600), twice_plus_half);
    // One such lane sends the block through memory; otherwise the scalar calls are skipped.
    if (!_mm256_testz_si256(half_way, half_way)) {
      alignas(32) std::int32_t lanes_s[8], lanes_column[8], lanes_max[8], lanes_tx[8], lanes_half[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes_s), s);
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes_column), column);
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes_max), maximum);
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes_tx), tx);
      _mm256_store_si256(reinterpret_cast<__m256i*>(lanes_half), half_way);
      for (int lane = 0; lane < 8; ++lane) {
        if (lanes_half[lane] == 0) continue;
        // Only the half-way lanes are replaced; 6 * column restores the d that IntensityT2
        // expects.
        lanes_tx[lane] = IntensityT2(std::uint8_t(lanes_s[lane]), 6 * lanes_column[lane],
                                     std::uint8_t(lanes_max[lane]));
      }
      tx = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes_tx));
    }

    // The byte position sits at bit 6; shifting by 3 rather than 6 leaves it multiplied by 8, a
    // bit shift. Position 2 becomes 16, the red byte.
    const __m256i value_at = _mm256_and_si256(_mm256_srli_epi32(layout, 3), shift_bits);
    const __m256i t1_at = _mm256_and_si256(_mm256_srli_epi32(layout, 5), shift_bits);
    const __m256i tx_at = _mm256_and_si256(_mm256_srli_epi32(layout, 7), shift_bits);
    __m256i result = _mm256_or_si256(_mm256_sllv_epi32(maximum, value_at),
                                     _mm256_or_si256(_mm256_sllv_epi32(t1, t1_at), _mm256_sllv_epi32(tx, tx_at)));
    // keep picks bits from v, the input as loaded, not from the output buffer.
    result = _mm256_or_si256(result, _mm256_or_si256(_mm256_and_si256(v, keep_mask), add_bits));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 4 * i), result);
  }
  // The last n % 8 words, or all of them when n is below 8, go through the table-based Pass.
  for (; i < n; ++i) {
    std::uint32_t word;
    std::memcpy(&word, from + 4 * i, 4);
    word = Pass(word) | (word & keep) | add;
    std::memcpy(to + 4 * i, &word, 4);
  }
}

}  // namespace vorlendaze
