// HSVtoRGB's intensities for every (S, d, V) a pass can meet: the engine's portable
// arithmetic against the processor's 80-bit evaluation it replaces.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/colour.h"
#include "tests/engine/x87_intensities.h"

namespace vorlendaze {
namespace {

constexpr std::int64_t kInputs = 256 * 61 * 256;

template <std::int32_t (*T1)(std::uint8_t, std::uint8_t),
          std::int32_t (*T2)(std::uint8_t, std::int32_t, std::uint8_t)>
void AllIntensities(benchmark::State& state) {
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (int s = 0; s < 256; ++s) {
      for (int d = 0; d <= 360; d += 6) {
        for (int v = 0; v < 256; ++v) {
          sum += T2(std::uint8_t(s), d, std::uint8_t(v));
          if (d == 0) sum += T1(std::uint8_t(s), std::uint8_t(v));
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_IntensitiesPortable(benchmark::State& state) { AllIntensities<IntensityT1, IntensityT2>(state); }
void BM_IntensitiesX87(benchmark::State& state) { AllIntensities<x87::IntensityT1, x87::IntensityT2>(state); }
BENCHMARK(BM_IntensitiesPortable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntensitiesX87)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlendaze
