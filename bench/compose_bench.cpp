// How long one pass's repaint of a 1920 x 1080 picture takes: mark Image1, process messages
// (compose into the frame, present; the headless desktop copies the presented area, as a real
// desktop's put-image does). With the hue pass, what the saver's loop costs besides it; and the
// whole loop's pass for full-screen photos, the hue pass and the frame together.
#include <benchmark/benchmark.h>

#include "bench/bench_pictures.h"
#include "engine/hue_cycle.h"
#include "toolkit/vcl.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/fresh_backend.h"

namespace vorlendaze {
namespace {

using namespace toolkit;

class TBenchForm : public TForm {
 public:
  TImage* Image1 = nullptr;
  static const TFormClass& Class() {
    static const TFormClass c{"TBenchForm",
                              "object BenchForm: TBenchForm\n  BorderStyle = bsNone\n  WindowState = wsMaximized\n"
                              "  object Image1: TImage\n    AutoSize = True\n    Stretch = True\n  end\nend\n",
                              {},
                              {PublishField("Image1", &TBenchForm::Image1)},
                              {}};
    return c;
  }
};

TBenchForm* BenchForm = nullptr;

platform::headless::HeadlessBackend* Desktop = nullptr;

void Prepare(const Bitmap32* picture = nullptr) {
  Desktop = &testing::FreshBackend();
  Application->Initialize({});
  Application->CreateForm(BenchForm);
  const int width = picture ? picture->Width() : 1920, height = picture ? picture->Height() : 1080;
  BenchForm->SetBounds(0, 0, width, height);
  Bitmap32& pixels = BenchForm->Image1->Picture()->Bitmap()->Pixels();
  if (picture) {
    pixels = *picture;
  } else {
    pixels.SetSize(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) (*pixels.ScanLine(y))[x] = {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 0};
  }
  BenchForm->Image1->SetBounds(0, 0, width, height);
  BenchForm->Show();
  Application->ProcessMessages();
}

void Finish() {
  Application->Terminate();
  Application->Run();
}

void BM_RepaintFullScreenPicture(benchmark::State& state) {
  Prepare();
  for (auto _ : state) {
    BenchForm->Image1->Invalidate();
    Application->ProcessMessages();
  }
  state.SetItemsProcessed(state.iterations());
  Finish();
}
BENCHMARK(BM_RepaintFullScreenPicture)->Unit(benchmark::kMillisecond);

void BM_SaverPassFullScreen(benchmark::State& state) {
  Prepare();
  HueCycle cycle;
  for (auto _ : state) {
    cycle.Pass(BenchForm->Image1->Picture()->Bitmap()->Pixels());
    BenchForm->Image1->Invalidate();
    Application->ProcessMessages();
  }
  state.SetItemsProcessed(state.iterations());
  Finish();
}
BENCHMARK(BM_SaverPassFullScreen)->Unit(benchmark::kMillisecond);

// The loop's passes 2 to 70 of each cycle after the first with a full-screen photo, each shown:
// the hue pass, the frame composed and presented. The re-read is not timed: its pixels come back tagged as
// the picture read before, as the saver's unchanged file's do.
enum Photo { kGrainy1080p, kGrainy4K, kPhotoLike4K };
void BM_SaverLoopPassPhoto(benchmark::State& state) {
  static const Bitmap32 pictures[] = {GrainyPhotoPicture(1920, 1080), GrainyPhotoPicture(kBench4KWidth, kBench4KHeight),
                                      PhotoLikePicture(kBench4KWidth, kBench4KHeight)};
  static constexpr const char* kLabels[] = {"grainy 1080p", "grainy 4K", "photo-like 4K"};
  const Bitmap32& picture = pictures[state.range(0)];
  Prepare(&picture);
  HueCycle cycle;
  Bitmap32& pixels = BenchForm->Image1->Picture()->Bitmap()->Pixels();
  // The first cycle, whose memory is touched for the first time, is not timed.
  for (int pass = 0; pass < HueCycle::kPrecomputedPasses; ++pass) {
    cycle.Pass(pixels);
    BenchForm->Image1->Invalidate();
    Application->ProcessMessages();
  }
  const auto presents = [] {
    int count = 0;
    for (const auto& window : Desktop->Windows()) count += window.presents;
    return count;
  };
  const int presents_before = presents();
  int passes = HueCycle::kPrecomputedPasses;
  for (auto _ : state) {
    if (passes == HueCycle::kPrecomputedPasses) {
      state.PauseTiming();
      pixels = picture;
      pixels.TagContent(1);
      cycle.Pass(pixels);
      BenchForm->Image1->Invalidate();
      Application->ProcessMessages();
      passes = 1;
      state.ResumeTiming();
    }
    cycle.Pass(pixels);
    BenchForm->Image1->Invalidate();
    Application->ProcessMessages();
    ++passes;
  }
  // Every pass shown, as in the saver: a frame presented for each (and for each re-read's).
  state.counters["presents_per_pass"] = double(presents() - presents_before) / double(state.iterations());
  state.SetLabel(kLabels[state.range(0)]);
  Finish();
}
BENCHMARK(BM_SaverLoopPassPhoto)->Arg(kGrainy1080p)->Arg(kGrainy4K)->Arg(kPhotoLike4K)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlendaze

BENCHMARK_MAIN();
