// The re-read every 71st pass of a photo given with --picture, as the toolkit's picture does
// it: a 12-megapixel (4000 × 3000) JPEG with the display's 1920 × 1080 in its middle seen.
// Unchanged, the pixels decoded the time before are copied back; changed (its time touched),
// the part is decoded afresh. A steady hue pass of that part beside them, for scale.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/hue_cycle.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/test_files.h"
#include "toolkit/vcl.h"

namespace vorlendaze {
namespace {

using namespace toolkit;

// A pass with its pixels written into the bitmap, not left for a frame to be written from.
void WrittenPass(HueCycle& cycle, Bitmap32& bitmap) {
  cycle.Pass(bitmap);
  bitmap.WritePendingPixels();
}

class Photo {
 public:
  Photo() {
    Application->UseBackend(std::make_unique<platform::headless::HeadlessBackend>());
    const std::string command = "convert -size 4000x3000 -seed 7 plasma:fractal -quality 90 JPEG:'" +
                                jpeg_.string() + "'";
    if (std::system(command.c_str()) != 0) std::abort();
    Application->PictureShown = jpeg_;
    picture_.VisiblePart = [] { return std::optional<Rect>(Rect{1040, 960, 2960, 2040}); };
    Load();
  }
  void Load() {
    if (!picture_.LoadFromFile(beside_.string()) || picture_.Bitmap()->Pixels().Empty()) std::abort();
  }
  void Touch() { std::filesystem::last_write_time(jpeg_, std::filesystem::file_time_type::clock::now()); }
  Bitmap32& Pixels() { return picture_.Bitmap()->Pixels(); }

 private:
  testing::TempFolder folder_;
  const std::filesystem::path beside_ = folder_.Path() / "Screensaver.bmp";
  const std::filesystem::path jpeg_ = folder_.Path() / "holiday.jpg";
  TPicture picture_;
};

Photo& ThePhoto() {
  static Photo photo;
  return photo;
}

void BM_RereadUnchangedJpeg(benchmark::State& state) {
  Photo& photo = ThePhoto();
  for (auto _ : state) photo.Load();
}
BENCHMARK(BM_RereadUnchangedJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RereadChangedJpeg(benchmark::State& state) {
  Photo& photo = ThePhoto();
  for (auto _ : state) {
    photo.Touch();
    photo.Load();
  }
}
BENCHMARK(BM_RereadChangedJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SteadyPassOfThePart(benchmark::State& state) {
  Photo& photo = ThePhoto();
  photo.Load();
  HueCycle cycle;
  Bitmap32& pixels = photo.Pixels();
  for (int i = 0; i < 3; ++i) WrittenPass(cycle, pixels);
  for (auto _ : state) WrittenPass(cycle, pixels);
}
BENCHMARK(BM_SteadyPassOfThePart)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlendaze

BENCHMARK_MAIN();
