// How long one pass's repaint of a 1920 x 1080 picture takes: mark Image1, process messages
// (compose into the back buffer, present; the headless desktop copies the presented area, as a
// real desktop's put-image does). With the hue pass, what the saver's loop costs besides it.
#include <benchmark/benchmark.h>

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

void Prepare() {
  testing::FreshBackend();
  Application->Initialize({});
  Application->CreateForm(BenchForm);
  BenchForm->SetBounds(0, 0, 1920, 1080);
  Bitmap32& pixels = BenchForm->Image1->Picture()->Bitmap()->Pixels();
  pixels.SetSize(1920, 1080);
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) (*pixels.ScanLine(y))[x] = {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 0};
  BenchForm->Image1->SetBounds(0, 0, 1920, 1080);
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

}  // namespace
}  // namespace vorlendaze

BENCHMARK_MAIN();
