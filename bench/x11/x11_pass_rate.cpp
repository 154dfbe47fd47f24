// Painted passes per second through the X11 backend: each pass runs the hue pass over the
// picture, composes it into the window's back buffer, presents the changed part and
// processes pending events, as the saver's loop does. Run on a 1920 × 1080 Xvfb by
// x11_pass_rate.sh.
//   x11_pass_rate [SECONDS] [PICTURE.bmp]
// Always measured: a full-screen picture with a distinct colour for nearly every pixel, the
// hardest case for the hue pass; with PICTURE also that picture, centred. The "alone" cases
// leave out composing and presenting, to show what the backend adds. Prints one line per
// case: passes/s, wall time per pass and this process's CPU time per pass (the X server's
// work is in the wall time only).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "engine/hue_cycle.h"
#include "image/bmp/bmp_reader.h"
#include "platform/backend.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_factory.h"

using namespace vorlendaze;
using namespace vorlendaze::platform;

namespace {

struct NoEvents : WindowEvents {
  bool active = false;
  void Activated() override { active = true; }
  void KeyDown(platform::KeyCode) override {}
  void PointerEntered(RegionId) override {}
  void PointerLeft(RegionId) override {}
  void CloseRequested() override { std::exit(0); }
};

Bitmap32 ManyColours(std::int32_t width, std::int32_t height) {
  Bitmap32 bitmap;
  bitmap.SetSize(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    PRGB32Array row = bitmap.ScanLine(y);
    for (std::int32_t x = 0; x < width; ++x)
      (*row)[x] = TRGB32{std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height),
                         std::uint8_t((x ^ y) & 0xFF), 0};
  }
  return bitmap;
}

// This process's CPU time: on a busy machine the wall-clock rate says more about the others.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void Compose(const Bitmap32& picture, const Surface& surface, std::int32_t left, std::int32_t top) {
  for (std::int32_t y = 0; y < picture.Height(); ++y) {
    const std::int32_t sy = top + y;
    if (sy < 0 || sy >= surface.height) continue;
    const std::int32_t x0 = std::max(left, 0), x1 = std::min(left + picture.Width(), surface.width);
    if (x1 <= x0) continue;
    std::memcpy(surface.pixels + std::size_t(sy) * std::size_t(surface.stride) + x0, picture.Row(y) + (x0 - left),
                std::size_t(x1 - x0) * sizeof(TRGB32));
  }
}

void Measure(Backend& backend, WindowId window, const char* name, Bitmap32 picture, bool hue_pass, bool present,
             double seconds) {
  const Surface surface = backend.AcquireFrame(window).surface;
  const std::int32_t left = (surface.width - picture.Width()) / 2, top = (surface.height - picture.Height()) / 2;
  const Rect changed{std::max(left, 0), std::max(top, 0), std::min(left + picture.Width(), surface.width),
                     std::min(top + picture.Height(), surface.height)};
  HueCycle cycle;
  const Bitmap32 original = picture;
  PassCadence cadence;
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = CpuSeconds();
  long passes = 0;
  double elapsed = 0;
  do {
    if (hue_pass) {
      if (cadence.NextPassRereads()) picture = original;  // the re-read, without the disk
      cycle.Pass(picture);
    }
    if (present) {
      Compose(picture, surface, left, top);
      backend.Present(window, changed);
    }
    backend.PumpEvents(std::nullopt);
    ++passes;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (elapsed < seconds);
  const double cpu = CpuSeconds() - cpu_start;
  std::printf("%-44s %4dx%-4d %8.1f passes/s %7.2f ms/pass %7.2f ms CPU/pass\n", name, picture.Width(),
              picture.Height(), passes / elapsed, 1000.0 * elapsed / passes, 1000.0 * cpu / passes);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  std::string error;
  const std::unique_ptr<Backend> desktop = x11::MakeX11Backend(error);
  if (!desktop) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Backend& backend = *desktop;
  const Size display = backend.PrimaryDisplaySize();
  NoEvents events;
  const WindowId window = backend.CreateWindow(
      WindowParams{Rect{0, 0, display.width, display.height}, "Form6", TRGB32{255, 255, 255, 0}, true, &events});
  backend.ShowWindow(window, true);
  while (!events.active) backend.PumpEvents(backend.NowMs() + 100);
  const Surface surface = backend.AcquireFrame(window).surface;
  auto* x11 = dynamic_cast<x11::X11Backend*>(&backend);
  std::printf("display %dx%d, presenting through %s\n", surface.width, surface.height,
              x11 && x11->PresentsThroughSharedMemory(window) ? "MIT-SHM" : "plain XPutImage");

  const Bitmap32 full = ManyColours(display.width, display.height);
  Measure(backend, window, "compose + present, full screen", full, false, true, seconds);
  Measure(backend, window, "hue pass alone, full screen many colours", full, true, false, seconds);
  Measure(backend, window, "hue pass + present, full screen many colours", full, true, true, seconds);
  if (argc > 2) {
    Bitmap32 picture;
    std::string reason;
    if (!image::bmp::LoadBmpFile(argv[2], picture, reason)) {
      std::fprintf(stderr, "%s: %s\n", argv[2], reason.c_str());
      return 1;
    }
    Measure(backend, window, "hue pass alone, the sample picture", picture, true, false, seconds);
    Measure(backend, window, "hue pass + present, the sample picture", picture, true, true, seconds);
  }
  backend.DestroyWindow(window);
  return 0;
}
