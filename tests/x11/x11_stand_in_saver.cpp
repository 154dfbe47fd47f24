// A stand-in saver made of the X11 backend alone: it asks the desktop for what the saver asks,
// in the same order, so the backend can be driven from outside (signals, xkill, xdotool) by
// the tests without the toolkit above it.
//   x11_stand_in_saver            show mode: panel hidden, window over the primary display,
//                                 a key or the pointer leaving its 30 × 30 square ends it
//   x11_stand_in_saver /p HOST    preview inside HOST until it is no longer visible
// Prints "shown <window id>" once mapped; exits 0 after a close, with the panel back.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/backend.h"
#include "platform/x11/x11_factory.h"

using namespace vorlendaze;
using namespace vorlendaze::platform;

namespace {

struct Events : WindowEvents {
  bool closable = true;
  bool closed = false;
  bool active = false;
  void Activated() override { active = true; }
  void KeyDown(KeyCode) override { closed = closed || closable; }
  void PointerEntered(RegionId) override {}
  void PointerLeft(RegionId) override { closed = closed || closable; }
  void CloseRequested() override { closed = true; }
};

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::unique_ptr<Backend> desktop = x11::MakeX11Backend(error);
  if (!desktop) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }  // shows the panel when it goes
  Backend& backend = *desktop;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool preview = !arguments.empty() && arguments[0] == "/p";
  const Size display = backend.PrimaryDisplaySize();
  const TaskbarId taskbar = backend.FindTaskbar();
  if (taskbar) backend.ShowTaskbar(taskbar, false);

  Events events;
  events.closable = !preview;
  const WindowId window = backend.CreateWindow(
      WindowParams{Rect{0, 0, display.width, display.height}, "Form6", TRGB32{255, 255, 255, 0}, true, &events});
  const Point pointer = backend.CursorPos().value_or(Point{});
  backend.CreateTrackingRegion(window, Rect{pointer.x - 15, pointer.y - 15, pointer.x + 15, pointer.y + 15});
  backend.SetCursor(window, preview ? Cursor::Default : Cursor::Hidden);
  if (preview) {
    const NativeHandle host = arguments.size() > 1 ? std::strtoull(arguments[1].c_str(), nullptr, 10) : 0;
    const auto rect = backend.GetWindowRect(host);
    if (rect) backend.SetBounds(window, Rect{0, 0, rect->Width(), rect->Height()});
    if (!rect || !backend.SetParent(window, host)) {
      backend.ReportError("no such host window");
      backend.ShowTaskbar(taskbar, true);
      return 1;
    }
  }
  backend.ShowWindow(window, true);
  std::printf("shown %llu\n", static_cast<unsigned long long>(backend.HandleOf(window)));
  std::fflush(stdout);

  std::uint64_t tick = backend.NowMs() + 1000;
  for (std::uint8_t pass = 0; !events.closed; ++pass) {
    const Surface surface = backend.AcquireFrame(window).surface;
    // A square in the middle whose colour changes every pass, like the hue cycle.
    const Rect square{surface.width / 2 - 50, surface.height / 2 - 50, surface.width / 2 + 50, surface.height / 2 + 50};
    for (std::int32_t y = std::max(square.top, 0); y < std::min(square.bottom, surface.height); ++y)
      for (std::int32_t x = std::max(square.left, 0); x < std::min(square.right, surface.width); ++x)
        surface.pixels[y * surface.stride + x] = TRGB32{pass, std::uint8_t(255 - pass), 128, 0};
    backend.Present(window, preview ? Rect{0, 0, surface.width, surface.height} : square);
    backend.PumpEvents(preview ? std::optional(tick) : std::nullopt);
    if (backend.NowMs() >= tick) {
      tick += 1000;
      if (!backend.IsWindowVisible(window)) events.closed = true;
    }
  }
  backend.ShowTaskbar(taskbar, true);
  backend.DestroyWindow(window);
  return 0;
}
