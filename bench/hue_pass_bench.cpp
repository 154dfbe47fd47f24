// One hue pass over a 1920 × 1080 picture: the literal pass, the fast pass in steady state and
// right after a (re-)read, against one plain copy of the bitmap as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_pictures.h"
#include "engine/hue_cycle.h"
#include "engine/hue_tables.h"

namespace vorlendaze {
namespace {

enum Picture { kPhotoLike = 0, kNoise = 1 };

const Bitmap32& PictureOf(const benchmark::State& state) {
  static const Bitmap32 photo = PhotoLikePicture();
  static const Bitmap32 noise = NoisePicture();
  return state.range(0) == kPhotoLike ? photo : noise;
}

void Describe(benchmark::State& state, const Bitmap32& picture) {
  state.SetLabel(state.range(0) == kPhotoLike ? "photo-like" : "noise");
  state.counters["colours"] = double(DistinctColours(picture));
}

// What the cycle holds beyond the bitmap itself, and beyond twice the bitmap.
void ReportMemory(benchmark::State& state, const HueCycle& cycle, const Bitmap32& picture) {
  const double mib = 1024.0 * 1024.0;
  const double beyond = double(cycle.MemoryBytes() + HueTables::Get().MemoryBytes());
  const double bitmap = double(picture.PixelCount() * sizeof(TRGB32));
  state.counters["beyond_bitmap_MiB"] = beyond / mib;
  state.counters["beyond_2x_bitmap_MiB"] = (beyond - bitmap) / mib;
}

void BM_Copy(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  const std::size_t bytes = picture.PixelCount() * sizeof(TRGB32);
  std::vector<TRGB32> target(picture.PixelCount());
  for (auto _ : state) {
    std::memcpy(target.data(), picture.Pixels(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_Copy)->Arg(kPhotoLike)->Unit(benchmark::kMillisecond);

// The same copy with source and target out of the caches: 16 bitmaps' worth of buffers
// copied round in turn.
void BM_CopyUncached(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  const std::size_t bytes = picture.PixelCount() * sizeof(TRGB32);
  constexpr int kBuffers = 16;
  std::vector<std::vector<TRGB32>> buffers(kBuffers, std::vector<TRGB32>(picture.PixelCount()));
  int next = 0;
  for (auto _ : state) {
    std::memcpy(buffers[std::size_t(next + 1) % kBuffers].data(), buffers[std::size_t(next)].data(), bytes);
    next = (next + 1) % kBuffers;
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(BM_CopyUncached)->Arg(kPhotoLike)->Unit(benchmark::kMillisecond);

void BM_LiteralPass(benchmark::State& state) {
  Bitmap32 bitmap = PictureOf(state);
  for (auto _ : state) HuePassLiteral(bitmap);
  Describe(state, PictureOf(state));
}
BENCHMARK(BM_LiteralPass)->Arg(kPhotoLike)->Arg(kNoise)->Iterations(3)->Unit(benchmark::kMillisecond);

// Passes 2 to 70 of each cycle; the re-read and its first pass are not timed.
void BM_SteadyPass(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  HueCycle cycle;
  Bitmap32 bitmap = picture;
  cycle.Pass(bitmap);
  int passes = 1;
  for (auto _ : state) {
    if (passes == HueCycle::kPrecomputedPasses) {
      state.PauseTiming();
      bitmap = picture;
      cycle.Pass(bitmap);
      passes = 1;
      state.ResumeTiming();
    }
    cycle.Pass(bitmap);
    ++passes;
  }
  Describe(state, picture);
  ReportMemory(state, cycle, picture);
}
BENCHMARK(BM_SteadyPass)->Arg(kPhotoLike)->Arg(kNoise)->Unit(benchmark::kMillisecond);

// The first pass on a freshly read bitmap: analysis, then the pass.
void BM_FirstPass(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  HueCycle cycle;
  Bitmap32 bitmap = picture;
  cycle.Pass(bitmap);  // the shared tables are built once per process, not per read
  for (auto _ : state) {
    state.PauseTiming();
    bitmap = picture;
    state.ResumeTiming();
    cycle.Pass(bitmap);
  }
  Describe(state, picture);
  ReportMemory(state, cycle, picture);
}
BENCHMARK(BM_FirstPass)->Arg(kPhotoLike)->Arg(kNoise)->Unit(benchmark::kMillisecond);

// A whole cycle as the saver runs it: a re-read (its copy not timed) and 70 passes.
void BM_Cycle(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  HueCycle cycle;
  Bitmap32 bitmap;
  for (auto _ : state) {
    state.PauseTiming();
    bitmap = picture;
    state.ResumeTiming();
    for (int pass = 0; pass < HueCycle::kPrecomputedPasses; ++pass) cycle.Pass(bitmap);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * HueCycle::kPrecomputedPasses);
  Describe(state, picture);
}
BENCHMARK(BM_Cycle)->Arg(kPhotoLike)->Arg(kNoise)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlendaze

BENCHMARK_MAIN();
