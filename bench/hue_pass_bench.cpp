// One hue pass over a 1920 × 1080 picture (the photo-like and the grainy photo also at 3840 × 2160): the literal
// pass, the fast pass in steady state and right after a (re-)read, against one plain copy of the
// bitmap as the floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "bench/bench_pictures.h"
#include "engine/colour_palette.h"
#include "engine/hue_cycle.h"
#include "engine/hue_tables.h"
#include "engine/palette_pixels.h"
#include "image/bmp/bmp_reader.h"
#include "tests/support/pixels.h"

namespace vorlendaze {
namespace {

// A pass as these benchmarks time it: with its pixels written into the bitmap (a pass may leave
// them for the frame shown to be written from; the saver's loop with its frames is timed by
// toolkit_compose_bench).
void WrittenPass(HueCycle& cycle, Bitmap32& bitmap) {
  cycle.Pass(bitmap);
  bitmap.WritePendingPixels();
}

enum Picture { kPhotoLike = 0, kNoise = 1, kPhotoLike4K = 2, kGrainy = 3, kGrainy4K = 4 };

// Each made on first use only: the 4K ones take seconds.
const Bitmap32& PictureOf(const benchmark::State& state) {
  switch (state.range(0)) {
    case kPhotoLike: {
      static const Bitmap32 photo = PhotoLikePicture();
      return photo;
    }
    case kPhotoLike4K: {
      static const Bitmap32 photo_4k = PhotoLikePicture(kBench4KWidth, kBench4KHeight);
      return photo_4k;
    }
    case kGrainy: {
      static const Bitmap32 grainy = GrainyPhotoPicture();
      return grainy;
    }
    case kGrainy4K: {
      static const Bitmap32 grainy_4k = GrainyPhotoPicture(kBench4KWidth, kBench4KHeight);
      return grainy_4k;
    }
    default: {
      static const Bitmap32 noise = NoisePicture();
      return noise;
    }
  }
}

void Describe(benchmark::State& state, const Bitmap32& picture) {
  static constexpr const char* kLabels[] = {"photo-like", "noise", "photo-like 4K", "grainy photo", "grainy photo 4K"};
  state.SetLabel(kLabels[state.range(0)]);
  state.counters["colours"] = double(testing::DistinctColours(picture));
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
BENCHMARK(BM_Copy)->Arg(kPhotoLike)->Arg(kPhotoLike4K)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_CopyUncached)->Arg(kPhotoLike)->Arg(kPhotoLike4K)->Unit(benchmark::kMillisecond);

// The steady pass's largest part alone: every pixel written from its colour's number, the
// plain loop (0) against the streaming one (1), on the picture's own numbering.
void BM_PaletteLookup(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  ColourPalette palette;
  const std::size_t count = picture.PixelCount();
  std::vector<std::uint32_t> numbers(count), colours(palette.Collect(picture.Pixels(), count));
  palette.NumberByAppearance(picture.Pixels(), count, numbers.data(), colours.data());
  Bitmap32 bitmap = picture;
  const bool streaming = state.range(1) == 1;
  for (auto _ : state) {
    if (streaming) {
      if (!detail::WritePixelsStreaming(colours.data(), numbers.data(), bitmap.Pixels(), count)) {
        state.SkipWithError("no streaming stores");
        break;
      }
    } else {
      detail::WritePixelsFromPalettePortable(colours.data(), numbers.data(), bitmap.Pixels(), count, 0);
    }
    benchmark::ClobberMemory();
  }
  Describe(state, picture);
  static constexpr const char* kSizes[] = {"1080p", "1080p noise", "4K", "grainy 1080p", "grainy 4K"};
  state.SetLabel(std::string(streaming ? "streaming, " : "plain, ") + kSizes[state.range(0)]);
}
BENCHMARK(BM_PaletteLookup)
    ->Args({kPhotoLike, 0})
    ->Args({kPhotoLike, 1})
    ->Args({kPhotoLike4K, 0})
    ->Args({kPhotoLike4K, 1})
    ->Args({kGrainy4K, 1})
    ->Unit(benchmark::kMillisecond);

void BM_LiteralPass(benchmark::State& state) {
  Bitmap32 bitmap = PictureOf(state);
  for (auto _ : state) HuePassLiteral(bitmap);
  Describe(state, PictureOf(state));
}
BENCHMARK(BM_LiteralPass)->Arg(kPhotoLike)->Arg(kNoise)->Iterations(3)->Unit(benchmark::kMillisecond);

// Passes 2 to 70 of each cycle; the re-read and its first pass are not timed, nor the
// first cycle, in which the cycle's memory is touched for the first time.
void BM_SteadyPass(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  HueCycle cycle;
  Bitmap32 bitmap = picture;
  for (int pass = 0; pass < HueCycle::kPrecomputedPasses; ++pass) WrittenPass(cycle, bitmap);
  int passes = HueCycle::kPrecomputedPasses;
  for (auto _ : state) {
    if (passes == HueCycle::kPrecomputedPasses) {
      state.PauseTiming();
      bitmap = picture;
      WrittenPass(cycle, bitmap);
      passes = 1;
      state.ResumeTiming();
    }
    WrittenPass(cycle, bitmap);
    ++passes;
  }
  Describe(state, picture);
  ReportMemory(state, cycle, picture);
}
BENCHMARK(BM_SteadyPass)->Arg(kPhotoLike)->Arg(kNoise)->Arg(kPhotoLike4K)->Arg(kGrainy)->Arg(kGrainy4K)->Unit(benchmark::kMillisecond);

// The first pass on a freshly read bitmap, in the saver's rhythm (the re-read pass: the pixels
// are checked against the last analysis; then the pass): the same file (0), whose analysis is
// kept, or a file that changed between reads (1: its last pixel, every other read, the worst
// case for the check), analysed afresh; or the same file with its pixels tagged as decoded from
// it, as the toolkit's picture tags them (2: known without the check). The rest of each cycle
// runs untimed, so the memory the cycle uses is in use already.
void BM_FirstPass(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  Bitmap32 changed = picture;
  changed.Pixels()[changed.PixelCount() - 1].G ^= 1;
  const bool changes = state.range(1) == 1, tagged = state.range(1) == 2;
  HueCycle cycle;
  Bitmap32 bitmap = picture;
  if (tagged) bitmap.TagContent(1);
  for (int pass = 0; pass < HueCycle::kPrecomputedPasses; ++pass) WrittenPass(cycle, bitmap);
  bool odd = false;
  for (auto _ : state) {
    state.PauseTiming();
    odd = !odd;
    bitmap = changes && odd ? changed : picture;
    if (tagged) bitmap.TagContent(1);
    state.ResumeTiming();
    WrittenPass(cycle, bitmap);
    state.PauseTiming();
    for (int pass = 1; pass < HueCycle::kPrecomputedPasses; ++pass) WrittenPass(cycle, bitmap);
    state.ResumeTiming();
  }
  Describe(state, picture);
  if (!changes) ReportMemory(state, cycle, picture);
}
BENCHMARK(BM_FirstPass)
    ->Args({kPhotoLike, 0})
    ->Args({kNoise, 0})
    ->Args({kPhotoLike4K, 0})
    ->Args({kGrainy4K, 0})
    ->Args({kPhotoLike, 2})
    ->Args({kPhotoLike4K, 2})
    ->Args({kGrainy, 2})
    ->Args({kGrainy4K, 2})
    ->Args({kPhotoLike, 1})
    ->Args({kNoise, 1})
    ->Unit(benchmark::kMillisecond);

// The whole re-read pass as the saver runs it: the file read and decoded, then the pass; the
// file unchanged (0) or changed between reads (1: its last pixel, every other read). The file
// is decoded into the bitmap it read last, as the saver's picture is.
void BM_RereadPassFromFile(benchmark::State& state) {
  const Bitmap32 picture = PhotoLikePicture();
  Bitmap32 changed = picture;
  changed.Pixels()[changed.PixelCount() - 1].G ^= 1;
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string same = (folder / "vorlendaze-bench-photo.bmp").string();
  const std::string other = (folder / "vorlendaze-bench-photo-changed.bmp").string();
  WriteBmp24(picture, same.c_str());
  WriteBmp24(changed, other.c_str());
  HueCycle cycle;
  Bitmap32 bitmap;
  std::string reason;
  image::bmp::LoadBmpFile(same, bitmap, reason);
  for (int pass = 0; pass < HueCycle::kPrecomputedPasses; ++pass) WrittenPass(cycle, bitmap);
  bool odd = false;
  for (auto _ : state) {
    odd = !odd;
    image::bmp::LoadBmpFile(state.range(0) == 1 && odd ? other : same, bitmap, reason);
    WrittenPass(cycle, bitmap);
    state.PauseTiming();
    for (int pass = 1; pass < HueCycle::kPrecomputedPasses; ++pass) WrittenPass(cycle, bitmap);
    state.ResumeTiming();
  }
  state.SetLabel(state.range(0) == 1 ? "photo-like, changed file" : "photo-like, same file");
  std::filesystem::remove(same);
  std::filesystem::remove(other);
}
BENCHMARK(BM_RereadPassFromFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first pass of a new HueCycle, as at start-up: its memory is fresh as well (the shared
// tables are not rebuilt; they cost one more pass-sized wait once per process).
void BM_FirstPassFresh(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  Bitmap32 bitmap;
  std::size_t memory = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto cycle = std::make_unique<HueCycle>();
    bitmap = picture;
    state.ResumeTiming();
    cycle->Pass(bitmap);
    state.PauseTiming();
    memory = cycle->MemoryBytes();
    cycle.reset();
    state.ResumeTiming();
  }
  Describe(state, picture);
  state.counters["held_after_MiB"] = double(memory) / (1024.0 * 1024.0);
}
BENCHMARK(BM_FirstPassFresh)->Arg(kPhotoLike)->Arg(kNoise)->Arg(kPhotoLike4K)->Arg(kGrainy)->Arg(kGrainy4K)->Unit(benchmark::kMillisecond);

// The first whole cycle of a new HueCycle, as after start-up (fresh memory included); its
// slowest pass after the first, against the steady pass.
void BM_FirstCycleFresh(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  Bitmap32 bitmap;
  double slowest_later_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto cycle = std::make_unique<HueCycle>();
    bitmap = picture;
    state.ResumeTiming();
    cycle->Pass(bitmap);
    for (int pass = 2; pass <= HueCycle::kPrecomputedPasses; ++pass) {
      const auto start = std::chrono::steady_clock::now();
      cycle->Pass(bitmap);
      slowest_later_ms = std::max(
          slowest_later_ms, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.PauseTiming();
    cycle.reset();
    state.ResumeTiming();
  }
  Describe(state, picture);
  state.counters["slowest_pass_2_to_70_ms"] = slowest_later_ms;
}
BENCHMARK(BM_FirstCycleFresh)->Arg(kPhotoLike)->Arg(kNoise)->Arg(kPhotoLike4K)->Arg(kGrainy)->Arg(kGrainy4K)->Unit(benchmark::kMillisecond);

// A whole cycle as the saver runs it, after the first: a re-read (its copy not timed) and
// 70 passes.
void BM_Cycle(benchmark::State& state) {
  const Bitmap32& picture = PictureOf(state);
  HueCycle cycle;
  Bitmap32 bitmap = picture;
  for (int pass = 0; pass < HueCycle::kPrecomputedPasses; ++pass) WrittenPass(cycle, bitmap);
  for (auto _ : state) {
    state.PauseTiming();
    bitmap = picture;
    state.ResumeTiming();
    for (int pass = 0; pass < HueCycle::kPrecomputedPasses; ++pass) WrittenPass(cycle, bitmap);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * HueCycle::kPrecomputedPasses);
  Describe(state, picture);
}
BENCHMARK(BM_Cycle)->Arg(kPhotoLike)->Arg(kNoise)->Arg(kPhotoLike4K)->Arg(kGrainy)->Arg(kGrainy4K)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlendaze

BENCHMARK_MAIN();
