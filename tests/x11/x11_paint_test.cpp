// The back buffer reaching the screen: through shared memory when the server offers it,
// plain images otherwise, converted on visuals other than 24-bit TrueColor; and repainted
// when uncovered.
#include <cstdlib>
#include <cstring>

#include "x11_test_support.h"

namespace vorlendaze::platform::x11::testing {
namespace {

class Paint : public X11Test {
 protected:
  // Each channel within what the screen's depth keeps (5 bits per channel at depth 16).
  // Presenting does not wait for the server: sync with it first.
  void ExpectColour(X11Backend& backend, int x, int y, unsigned long rgb, const char* what = "") {
    XSync(backend.XDisplay(), False);
    const unsigned long seen = RootPixel(x, y);
    const int tolerance = DefaultDepth(desktop_, DefaultScreen(desktop_)) >= 24 ? 0 : 8;
    for (int shift : {16, 8, 0}) {
      const int a = int((seen >> shift) & 0xFF), b = int((rgb >> shift) & 0xFF);
      EXPECT_LE(std::abs(a - b), tolerance) << what << " at " << x << "," << y << std::hex << ": 0x"
                                           << seen << " instead of 0x" << rgb;
    }
  }
};

TEST_F(Paint, PresentPutsTheChangedPartOfTheBackBufferOnScreen) {
  X11Backend backend;
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{10, 20, 210, 120}, "Form6", {255, 255, 255, 0}, true, &events});
  backend.ShowWindow(window, false);
  ASSERT_TRUE(PumpUntil(backend, [&] { return events.Count("activated") > 0; }));
  const Surface surface = backend.BackBuffer(window);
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
  ExpectColour(backend, 10 + 50, 20 + 50, 0xFF0000);
  ExpectColour(backend, 10 + 150, 20 + 50, 0xFFFFFF, "outside the changed part");
  backend.Present(window, Rect{100, 0, 200, 100});
  ExpectColour(backend, 10 + 150, 20 + 50, 0x0080FF);
  ExpectColour(backend, 10 + 199, 20 + 99, 0x0080FF);
}

TEST_F(Paint, UncoveredPartsArePaintedAgainFromTheBackBuffer) {
  X11Backend backend;
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 200, 200}, "Form6", {255, 255, 255, 0}, true, &events});
  backend.ShowWindow(window, false);
  ASSERT_TRUE(PumpUntil(backend, [&] { return events.Count("activated") > 0; }));
  const Surface surface = backend.BackBuffer(window);
  for (std::int32_t y = 0; y < 200; ++y)
    for (std::int32_t x = 0; x < 200; ++x) surface.pixels[y * surface.stride + x] = TRGB32{0, 200, 0, 0};
  backend.Present(window, Rect{0, 0, 200, 200});
  const Window cover = MakeWindow(50, 50, 60, 60, true);
  ExpectColour(backend, 70, 70, 0x000000);
  XDestroyWindow(desktop_, cover);
  XSync(desktop_, False);
  PumpFor(backend, 200);
  ExpectColour(backend, 70, 70, 0x00C800);
}

TEST_F(Paint, ResizingGivesABackBufferOfTheNewSize) {
  X11Backend backend;
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 1920, 1080}, "Form6", {255, 255, 255, 0}, true, &events});
  EXPECT_EQ(backend.BackBuffer(window).width, 1920);
  backend.ShowWindow(window, true);  // maximized: the primary display
  const Size display = backend.PrimaryDisplaySize();
  const Surface surface = backend.BackBuffer(window);
  EXPECT_EQ(surface.width, display.width);
  EXPECT_EQ(surface.height, display.height);
}

}  // namespace
}  // namespace vorlendaze::platform::x11::testing
