// The back buffer reaching the screen: through shared memory when the server offers it (and
// presented straight from it where the server makes shared pixmaps and the visual is the
// surface's own), plain images otherwise, converted on visuals other than 24-bit TrueColor;
// and repainted when uncovered.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "x11_test_support.h"
// After GoogleTest: Xlib's None would clash with its own.
#include "platform/posix/posix_clock.h"
#include "platform/x11/x11_frames.h"

namespace vorlendaze::platform::x11::testing {
namespace {

class Paint : public X11Test {
 protected:
  // Each channel within what the screen's depth keeps (5 bits per channel at depth 16).
  // A presented frame is on screen once it is no longer pending (the server has shown it).
  // A frame given up on (no report within a few refreshes: a busy server) may still be on its
  // way: the pixel is looked at again until it comes or a second has passed.
  void ExpectColour(X11Backend& backend, WindowId window, int x, int y, unsigned long rgb, const char* what = "") {
    EXPECT_TRUE(PumpUntil(backend, [&] { return !backend.FramePending(window); })) << what;
    const int tolerance = DefaultDepth(desktop_, DefaultScreen(desktop_)) >= 24 ? 0 : 8;
    const auto close = [&](unsigned long seen) {
      for (int shift : {16, 8, 0})
        if (std::abs(int((seen >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) > tolerance) return false;
      return true;
    };
    unsigned long seen = 0;
    PumpUntil(backend, [&] {
      XSync(backend.XDisplay(), False);
      seen = RootPixel(x, y);
      return close(seen);
    }, 1000);
    EXPECT_TRUE(close(seen)) << what << " at " << x << "," << y << std::hex << ": 0x" << seen << " instead of 0x" << rgb;
  }
  void ExpectSharedPresents(X11Backend& backend, WindowId window) {
    if (const char* expect = std::getenv("VORLENDAZE_EXPECT_SHARED_PRESENT")) {
      EXPECT_EQ(backend.PresentsFromSharedImage(window), std::strcmp(expect, "1") == 0);
    }
  }
};

TEST_F(Paint, PresentPutsTheChangedPartOfTheBackBufferOnScreen) {
  X11Backend backend{Connect()};
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{10, 20, 210, 120}, "Form6", {255, 255, 255, 0}, true, &events});
  backend.ShowWindow(window, false);
  ASSERT_TRUE(PumpUntil(backend, [&] { return events.Count("activated") > 0; }));
  const Surface surface = backend.AcquireFrame(window).surface;
  ASSERT_EQ(surface.width, 200);
  ASSERT_EQ(surface.height, 100);
  ASSERT_GE(surface.stride, 200);
  const char* expect_shm = std::getenv("VORLENDAZE_EXPECT_SHM");
  if (expect_shm) {
    EXPECT_EQ(backend.PresentsThroughSharedMemory(window), std::strcmp(expect_shm, "1") == 0);
  }

  // A fresh back buffer holds the window colour.
  EXPECT_EQ(surface.pixels[0].R, 255);
  for (std::int32_t y = 0; y < 100; ++y)
    for (std::int32_t x = 0; x < 200; ++x)
      surface.pixels[y * surface.stride + x] = x < 100 ? TRGB32{0, 0, 255, 0} : TRGB32{255, 128, 0, 0};
  backend.Present(window, Rect{0, 0, 100, 100});
  ExpectColour(backend, window, 10 + 50, 20 + 50, 0xFF0000);
  ExpectColour(backend, window, 10 + 150, 20 + 50, 0xFFFFFF, "outside the changed part");
  // The last frame is shown: the buffer handed out again is the one drawn, holding both halves.
  EXPECT_EQ(backend.AcquireFrame(window).surface.pixels, surface.pixels);
  backend.Present(window, Rect{100, 0, 200, 100});
  ExpectColour(backend, window, 10 + 150, 20 + 50, 0x0080FF);
  ExpectColour(backend, window, 10 + 199, 20 + 99, 0x0080FF);
  ExpectSharedPresents(backend, window);
}

// Frames follow the display: presenting each as soon as the one before is shown gives one
// frame per refresh, at most 60 a second (Xvfb's refresh is 60 Hz), through the Present
// extension where the server has it.
TEST_F(Paint, FramesFollowTheDisplayAtMost60ASecond) {
  X11Backend backend{Connect()};
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 64, 64}, "Form6", {255, 255, 255, 0}, true, &events});
  backend.ShowWindow(window, false);
  ASSERT_TRUE(PumpUntil(backend, [&] { return events.Count("activated") > 0; }));
  // Two seconds by the clock, waiting as the toolkit does: events handled while pending.
  const std::uint64_t start = backend.NowMs();
  int frames = 0;
  while (backend.NowMs() < start + 2000) {
    const Surface surface = backend.AcquireFrame(window).surface;
    ASSERT_NE(surface.pixels, nullptr);
    surface.pixels[0] = TRGB32{std::uint8_t(frames), 0, 0, 0};
    backend.Present(window, Rect{0, 0, 64, 64});
    ++frames;
    while (backend.FramePending(window)) backend.PumpEvents(backend.NowMs() + 1000);
  }
  if (const char* expect_present = std::getenv("VORLENDAZE_EXPECT_PRESENT")) {
    EXPECT_EQ(backend.PresentsThroughPresentExtension(window), std::strcmp(expect_present, "1") == 0);
  }
  const std::uint64_t elapsed = backend.NowMs() - start;
  EXPECT_LE(frames, int(elapsed * 60 / 1000) + 2) << "in " << elapsed << " ms";
  EXPECT_GE(frames, 10) << "in " << elapsed << " ms";
}

// A server without the Present extension (Xvfb always has it, so the pacer is made without):
// frames are put at once and count as shown on the refresh rate's deadlines, the fewest whole
// refreshes apart that keep the rate at 60 a second or below.
TEST_F(Paint, WithoutPresentFramesFollowTheRefreshRate) {
  struct Case {
    double refresh_hz;  // as RandR reports it; 0: it does not say
    int per_second;
  };
  const int screen = DefaultScreen(desktop_);
  const Window window = MakeWindow(0, 0, 64, 64, true);
  const GC gc = XCreateGC(desktop_, window, 0, nullptr);
  BackBufferImage image(desktop_, DefaultVisual(desktop_, screen), DefaultDepth(desktop_, screen));
  ASSERT_TRUE(image.Allocate(64, 64, TRGB32{0, 0, 255, 0}));
  for (const Case c : {Case{60, 60}, Case{0, 60}, Case{120, 60}, Case{144, 48}, Case{50, 50}}) {
    FramePacer pacer(desktop_, PresentExtension{}, window, c.refresh_hz);
    EXPECT_FALSE(pacer.UsesPresent());
    const std::uint64_t start = posix::MonotonicNs();
    int frames = 0;
    while (posix::MonotonicNs() < start + 1'000'000'000u) {
      pacer.Present(image, gc, Rect{0, 0, 64, 64}, posix::MonotonicNs());
      ++frames;
      while (pacer.Pending(posix::MonotonicNs())) {
        const std::uint64_t now = posix::MonotonicNs(), wake = pacer.WakeAtNs().value_or(now);
        if (wake > now) {
          const timespec pause{0, long(wake - now)};
          nanosleep(&pause, nullptr);
        }
      }
    }
    const double elapsed_s = double(posix::MonotonicNs() - start) / 1e9;
    EXPECT_LE(frames, int(elapsed_s * c.per_second) + 2) << c.refresh_hz << " Hz, " << elapsed_s << " s";
    EXPECT_GE(frames, 5) << c.refresh_hz << " Hz";
  }
  XFreeGC(desktop_, gc);
}

TEST_F(Paint, UncoveredPartsArePaintedAgainFromTheBackBuffer) {
  X11Backend backend{Connect()};
  RecordedEvents events;
  // A framed window: a borderless one raises itself over whatever covers it, so the cover
  // would never hide it.
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 200, 200}, "Form6", {255, 255, 255, 0}, false, &events});
  backend.ShowWindow(window, false);
  ASSERT_TRUE(PumpUntil(backend, [&] { return events.Count("activated") > 0; }));
  const Surface surface = backend.AcquireFrame(window).surface;
  for (std::int32_t y = 0; y < 200; ++y)
    for (std::int32_t x = 0; x < 200; ++x) surface.pixels[y * surface.stride + x] = TRGB32{0, 200, 0, 0};
  backend.Present(window, Rect{0, 0, 200, 200});
  const Window cover = MakeWindow(50, 50, 60, 60, true);
  ExpectColour(backend, window, 70, 70, 0x000000);
  XDestroyWindow(desktop_, cover);
  XSync(desktop_, False);
  PumpFor(backend, 200);
  ExpectColour(backend, window, 70, 70, 0x00C800);
}

TEST_F(Paint, ResizingGivesABackBufferOfTheNewSize) {
  X11Backend backend{Connect()};
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 640, 480}, "Form6", {255, 255, 255, 0}, true, &events});
  EXPECT_EQ(backend.AcquireFrame(window).surface.width, 640);
  EXPECT_EQ(backend.AcquireFrame(window).surface.height, 480);
  backend.ShowWindow(window, true);  // maximized: the primary display
  ASSERT_TRUE(PumpUntil(backend, [&] { return events.Count("activated") > 0; }));
  const Size display = backend.PrimaryDisplaySize();
  const Surface surface = backend.AcquireFrame(window).surface;
  EXPECT_EQ(surface.width, display.width);
  EXPECT_EQ(surface.height, display.height);
  // The new buffer reaches the screen whole, to its last pixel.
  for (std::int32_t y = 0; y < surface.height; ++y)
    for (std::int32_t x = 0; x < surface.width; ++x) surface.pixels[y * surface.stride + x] = TRGB32{0, 0, 200, 0};
  surface.pixels[(surface.height - 1) * surface.stride + surface.width - 1] = TRGB32{200, 0, 0, 0};
  backend.Present(window, Rect{0, 0, surface.width, surface.height});
  ExpectColour(backend, window, 0, 0, 0xC80000);
  ExpectColour(backend, window, display.width - 1, display.height - 1, 0x0000C8);
  ExpectSharedPresents(backend, window);
}

// No more of a window than its screen's size can be seen: a larger one's back buffer is that
// size, in each direction it is too large, and what it holds is shown at the window's top left.
TEST_F(Paint, AWindowLargerThanItsScreenHasABackBufferOfTheScreensSize) {
  X11Backend backend{Connect()};
  RecordedEvents events;
  const int screen_width = DisplayWidth(desktop_, DefaultScreen(desktop_));
  const int screen_height = DisplayHeight(desktop_, DefaultScreen(desktop_));
  struct Case {
    Rect bounds;
    Size buffer;
  };
  const Case cases[] = {
      {Rect{0, 0, 16000, 16000}, Size{screen_width, screen_height}},
      {Rect{0, 0, screen_width + 1, 300}, Size{screen_width, 300}},
      {Rect{0, 0, 300, screen_height + 1}, Size{300, screen_height}},
      {Rect{0, 0, screen_width, screen_height}, Size{screen_width, screen_height}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bounds.Width() << " x " << c.bounds.Height());
    const WindowId window = backend.CreateWindow(WindowParams{c.bounds, "Form6", {255, 255, 255, 0}, true, &events});
    const Surface surface = backend.AcquireFrame(window).surface;
    EXPECT_EQ(surface.width, c.buffer.width);
    EXPECT_EQ(surface.height, c.buffer.height);
    backend.DestroyWindow(window);
  }
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 16000, 16000}, "Form6", {255, 255, 255, 0}, true, &events});
  backend.ShowWindow(window, false);
  ASSERT_TRUE(PumpUntil(backend, [&] { return events.Count("activated") > 0; }));
  const Surface surface = backend.AcquireFrame(window).surface;
  for (std::int32_t y = 0; y < surface.height; ++y)
    for (std::int32_t x = 0; x < surface.width; ++x) surface.pixels[y * surface.stride + x] = TRGB32{0, 200, 0, 0};
  backend.Present(window, Rect{0, 0, 16000, 16000});
  PumpFor(backend, 200);
  ExpectColour(backend, window, 0, 0, 0x00C800);
  ExpectColour(backend, window, screen_width - 1, screen_height - 1, 0x00C800);
}

}  // namespace
}  // namespace vorlendaze::platform::x11::testing
