// The headless desktop as the promises suite drives it: its own test hooks stand in for the
// user and the other programs; "the screen" is the topmost visible window's last frame.
#include "platform/headless/headless_backend.h"
#include "tests/backend/backend_driver.h"

namespace vorlendaze::platform::testing {
namespace {

class HeadlessDriver : public BackendDriver {
 public:
  platform::Backend& Backend() override { return desktop_; }
  void MovePointer(Point screen) override { desktop_.MovePointer(screen); }
  void PressKey() override { desktop_.PressKey('A'); }
  NativeHandle MakeHost(const Rect& screen) override { return desktop_.AddHostWindow(screen); }
  void ShowHost(NativeHandle host, bool visible) override { desktop_.SetHostVisible(host, visible); }
  void DestroyHost(NativeHandle host) override { desktop_.DestroyHostWindow(host); }
  bool TaskbarOnScreen() override { return desktop_.TaskbarVisible(); }
  std::uint32_t ScreenPixel(Point screen) override {
    const auto& windows = desktop_.Windows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
      if (!desktop_.IsWindowVisible(w->id)) continue;
      const std::optional<Rect> rect = desktop_.GetWindowRect(w->handle);
      if (!rect || !rect->Contains(screen) || w->frame.Empty()) continue;
      const TRGB32 p = w->frame.Row(screen.y - rect->top)[screen.x - rect->left];
      return std::uint32_t(p.R) << 16 | std::uint32_t(p.G) << 8 | p.B;
    }
    return 0;  // the desktop's black background
  }

 private:
  headless::HeadlessBackend desktop_;
};

}  // namespace

std::unique_ptr<BackendDriver> MakeBackendDriver() { return std::make_unique<HeadlessDriver>(); }

}  // namespace vorlendaze::platform::testing
