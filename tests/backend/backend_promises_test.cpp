// What platform/backend.h promises, checked the same way on every backend: the headless
// desktop the saver's suite runs on, X11, Wayland (sway) and Win32. What a desktop's
// capabilities say it cannot do is skipped there. Compiled into each backend's test
// program with that backend's BackendDriver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/backend/backend_driver.h"
#include "tests/support/pump.h"
#include "tests/support/recording_events.h"

namespace vorlendaze::platform::testing {
namespace {

// Gives a test its own driver and backend, and one recorder that the windows created in these
// tests report to. The recorder keeps what setup caused as well, so a test about later events
// clears it first.
class BackendPromises : public ::testing::Test {
 protected:
  // Desktops answer asynchronously, so a test waits for a condition, by default up to five
  // seconds, where a single look could come too early.
  bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 5000) {
    return vorlendaze::testing::PumpUntil(backend, done, timeout_ms);
  }
  // What the desktop says it cannot do is not asked of it.
  Capabilities Can() { return backend.DesktopCapabilities(); }
  // Pumps for a while, for what the desktop still has to say (first paints, crossings).
  void Settle() { vorlendaze::testing::PumpFor(backend, 200); }
  // A shown top-level window, a white frame presented (as the toolkit paints every window it
  // shows: a Wayland surface appears with its first frame), activated and settled.
  WindowId ShowWindow(const Rect& bounds, bool maximized = false) {
    // The checks in this helper are EXPECT because gtest's ASSERT macros return no value and do
    // not compile in a function that returns a WindowId. A failure is recorded and the test goes
    // on.
    const WindowId window = backend.CreateWindow(WindowParams{bounds, "Form6", kWhite, true, &events});
    backend.ShowWindow(window, maximized);
    const FrameBuffer frame = backend.AcquireFrame(window);
    const Surface& surface = frame.surface;
    EXPECT_NE(surface.pixels, nullptr) << "no buffer for a new window's first frame";
    EXPECT_EQ(frame.lacking, (Rect{0, 0, surface.width, surface.height})) << "a new buffer lacks all of the frame";
    Fill(surface, {0, 0, surface.width, surface.height}, kWhite);
    backend.Present(window, {0, 0, surface.width, surface.height});
    // The count runs from the last Clear, so a second window shown in one test without a Clear
    // between would pass this wait on the first window's activation.
    EXPECT_TRUE(PumpUntil([&] { return events.Count("activated") > 0; })) << "never activated";
    Settle();
    return window;
  }
  // The right and bottom edges are exclusive and nothing is clipped, so the part must lie inside
  // the surface. Stride counts pixels, not bytes, and may exceed the width: with stride 256, row 2
  // and left 10 start at pixel 522.
  static void Fill(const Surface& surface, const Rect& part, TRGB32 colour) {
    for (std::int32_t y = part.top; y < part.bottom; ++y)
      std::fill_n(surface.pixels + std::size_t(y) * std::size_t(surface.stride) + part.left, part.Width(), colour);
  }
  static constexpr TRGB32 kWhite{255, 255, 255, 0};

  // Must stay declared before the backend reference: members are initialized in declaration order,
  // and that reference is taken from this driver, which has to outlive its use.
  std::unique_ptr<BackendDriver> driver = MakeBackendDriver();
  Backend& backend = driver->Backend();
  RecordingEvents events;
};

// ---- taskbar ----

TEST_F(BackendPromises, TaskbarHiddenAndShownAgainAsTheDesktopSeesIt) {
  if (!Can().hides_taskbar) GTEST_SKIP() << "the desktop's panels cannot be hidden: they are covered";
  const TaskbarId taskbar = backend.FindTaskbar();
  ASSERT_NE(taskbar, 0u);
  // Without this check, a taskbar that was never on screen would satisfy the wait for hiding below
  // with the backend having done nothing.
  ASSERT_TRUE(driver->TaskbarOnScreen());
  backend.ShowTaskbar(taskbar, false);
  EXPECT_TRUE(PumpUntil([&] { return !driver->TaskbarOnScreen(); }));
  EXPECT_NE(backend.FindTaskbar(), 0u) << "still found while hidden, to be shown again";
  // Uses the id found before hiding, so an id has to stay valid while its taskbar is hidden.
  // FormClose looks the taskbar up afresh instead, which the check above covers.
  backend.ShowTaskbar(taskbar, true);
  EXPECT_TRUE(PumpUntil([&] { return driver->TaskbarOnScreen(); }));
}

// ---- displays ----

TEST_F(BackendPromises, DisplaysListThePrimaryFirstAtTheOrigin) {
  const std::vector<Monitor> monitors = backend.Monitors();
  ASSERT_FALSE(monitors.empty());
  EXPECT_TRUE(monitors.front().primary);
  EXPECT_EQ(std::pair(monitors.front().bounds.left, monitors.front().bounds.top), std::pair(0, 0));
  // Exactly one primary, which with the check on the front entry means that no later entry claims
  // to be primary too.
  EXPECT_EQ(std::count_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; }), 1);
  for (const Monitor& monitor : monitors) {
    EXPECT_FALSE(monitor.bounds.Empty());
    // A refresh rate of 0 is accepted, so callers must not divide by it unchecked; a scale of 0 is
    // not.
    EXPECT_GE(monitor.refresh_hz, 0.0);
    EXPECT_GT(monitor.scale, 0.0);
  }
  const Size primary = backend.PrimaryDisplaySize();
  EXPECT_EQ(std::pair(primary.width, primary.height),
            std::pair(monitors.front().bounds.Width(), monitors.front().bounds.Height()));
}

// ---- pointer ----

TEST_F(BackendPromises, CursorPosFollowsThePointer) {
  if (!Can().knows_pointer_position) GTEST_SKIP() << "the desktop tells where the pointer is only over our windows";
  // Each position differs from the one before, so an answer left over from the previous move
  // cannot end the wait.
  for (const Point p : {Point{123, 77}, Point{0, 0}, Point{400, 300}}) {
    driver->MovePointer(p);
    EXPECT_TRUE(PumpUntil([&] { return backend.CursorPos() == p; })) << p.x << "," << p.y;
  }
}

TEST_F(BackendPromises, TrackingRegionReportsThePointerEnteringAndLeaving) {
  // Parks the pointer inside the coming window but outside the region, so that the first crossing
  // to report is an enter. The window sits at the origin, which makes its coordinates equal to the
  // screen's.
  driver->MovePointer({500, 350});
  const WindowId window = ShowWindow({0, 0, 640, 480});
  const RegionId region = backend.CreateTrackingRegion(window, {100, 100, 130, 130});
  Settle();
  events.Clear();
  // The region's id is part of the expected text, so a crossing reported for another region fails
  // the comparison.
  const std::string entered = "entered " + std::to_string(region), left = "left " + std::to_string(region);
  driver->MovePointer({115, 115});
  ASSERT_TRUE(PumpUntil([&] { return !events.Pointer().empty(); })) << "no enter";
  // The wait above ends at the first pointer event; pumping on gives a duplicate enter time to
  // arrive before the list is compared in full.
  Settle();
  EXPECT_EQ(events.Pointer(), std::vector<std::string>{entered});
  driver->MovePointer({129, 129});  // the last pixel inside
  Settle();
  EXPECT_EQ(events.Pointer(), std::vector<std::string>{entered}) << "moving within is no crossing";
  // The region spans 100 to 129 in both directions, its right edge 130 being exclusive. Moving
  // from x 129 to x 130 is the smallest step that leaves it, with y still inside.
  driver->MovePointer({130, 115});
  ASSERT_TRUE(PumpUntil([&] { return events.Pointer().size() >= 2; })) << "no leave";
  EXPECT_EQ(events.Pointer(), (std::vector<std::string>{entered, left}));
}

// ---- keys ----

TEST_F(BackendPromises, KeyTypedIntoTheFocusedWindowIsReported) {
  ShowWindow({0, 0, 640, 480});
  // ShowWindow has already waited for activation, so the window has the focus before the key is
  // sent; clearing leaves just what the key causes.
  events.Clear();
  driver->PressKey();
  EXPECT_TRUE(PumpUntil([&] { return !events.keys.empty(); }));
  // A key alone is no close request from the backend: closing on a key is the form's decision,
  // made in FormKeyDown while Schliessbar is set.
  EXPECT_EQ(events.Count("close"), 0);
}

// ---- host windows ----

TEST_F(BackendPromises, HostRectangleInScreenPixelsAndNoneForAHandleNamingNoWindow) {
  if (!Can().host_windows) GTEST_SKIP() << "no other program's window can be named";
  const NativeHandle host = driver->MakeHost({100, 50, 420, 290});
  EXPECT_EQ(backend.GetWindowRect(host), (Rect{100, 50, 420, 290}));
  // This handle did name a window once, so the loop below covers a stale handle as well as zero.
  // Both must give no rectangle at all, not an empty one, and must refuse the embedding.
  const NativeHandle gone = driver->MakeHost({0, 0, 10, 10});
  driver->DestroyHost(gone);
  const WindowId window = backend.CreateWindow(WindowParams{{0, 0, 100, 100}, "Form6", {255, 255, 255, 0}, true, &events});
  for (const NativeHandle bad : {NativeHandle{0}, gone}) {
    EXPECT_EQ(backend.GetWindowRect(bad), std::nullopt) << bad;
    EXPECT_FALSE(backend.SetParent(window, bad)) << bad;
  }
}

TEST_F(BackendPromises, EmbeddedWindowFillsItsHostIsVisibleOnlyWithItAndClosesWhenItGoes) {
  if (!Can().host_windows) GTEST_SKIP() << "no other program's window can be embedded into";
  // The host is 152 by 112 pixels, unlike both the window's own 640 by 480 and a full display, so
  // the rectangle checked below can come only from filling the host.
  const NativeHandle host = driver->MakeHost({100, 50, 252, 162});
  const WindowId window = backend.CreateWindow(WindowParams{{0, 0, 640, 480}, "Form6", {255, 255, 255, 0}, true, &events});
  ASSERT_TRUE(backend.SetParent(window, host));
  backend.ShowWindow(window, true);
  ASSERT_TRUE(PumpUntil([&] { return backend.IsWindowVisible(window); }));
  EXPECT_EQ(backend.GetWindowRect(backend.HandleOf(window)), (Rect{100, 50, 252, 162}));

  driver->ShowHost(host, false);
  EXPECT_TRUE(PumpUntil([&] { return !backend.IsWindowVisible(window); })) << "hidden with its host";
  driver->ShowHost(host, true);
  EXPECT_TRUE(PumpUntil([&] { return backend.IsWindowVisible(window); }));
  // Hiding the host must not count as a close request. The saver notices it by itself: Timer1Timer
  // asks for visibility and closes the form. This zero also makes the count after DestroyHost
  // meaningful.
  EXPECT_EQ(events.Count("close"), 0);

  driver->DestroyHost(host);
  EXPECT_TRUE(PumpUntil([&] { return events.Count("close") > 0; })) << "no close request";
  EXPECT_FALSE(backend.IsWindowVisible(window));
}

// ---- visibility ----

TEST_F(BackendPromises, WindowIsVisibleFromShowingToDestruction) {
  const WindowId window = backend.CreateWindow(WindowParams{{0, 0, 200, 100}, "Form6", {255, 255, 255, 0}, true, &events});
  EXPECT_FALSE(backend.IsWindowVisible(window)) << "not shown yet";
  // Calls the backend directly, not the fixture's helper, so no frame is presented: visible here
  // means shown, whether or not anything was painted.
  backend.ShowWindow(window, false);
  EXPECT_TRUE(PumpUntil([&] { return backend.IsWindowVisible(window); }));
  backend.DestroyWindow(window);
  // Asked without pumping, so the answer has to change as soon as DestroyWindow returns, and the
  // id of a destroyed window must still be accepted as a question.
  EXPECT_FALSE(backend.IsWindowVisible(window)) << "destroyed";
}

// ---- paint ----

TEST_F(BackendPromises, MaximizedWindowCoversThePrimaryDisplayWithItsColour) {
  const Size display = backend.PrimaryDisplaySize();
  const WindowId window = ShowWindow({0, 0, 320, 240}, /*maximized=*/true);
  ASSERT_TRUE(PumpUntil([&] { return !backend.FramePending(window); }));
  const FrameBuffer frame = backend.AcquireFrame(window);
  const Surface& surface = frame.surface;
  ASSERT_NE(surface.pixels, nullptr);
  EXPECT_EQ(std::pair(surface.width, surface.height), std::pair(display.width, display.height));
  EXPECT_GE(surface.stride, surface.width);
  // Filling what is lacking is enough, since the rest of the buffer already holds the white frame
  // from ShowWindow.
  Fill(surface, frame.lacking, kWhite);
  backend.Present(window, {0, 0, display.width, display.height});
  // The bottom right corner lies outside the 320 by 240 asked for on any larger display, so white
  // there shows that maximizing overrode those bounds.
  EXPECT_TRUE(PumpUntil([&] { return driver->ScreenPixel({display.width - 1, display.height - 1}) == 0xFFFFFFu; }));
}

TEST_F(BackendPromises, PresentShowsOnlyTheChangedPartOfTheBuffer) {
  if (!Can().places_windows) GTEST_SKIP() << "windows cannot be placed: each covers its display";
  const WindowId window = ShowWindow({10, 20, 210, 120});
  ASSERT_TRUE(PumpUntil([&] { return !backend.FramePending(window); }));
  const Surface surface = backend.AcquireFrame(window).surface;
  ASSERT_EQ(std::pair(surface.width, surface.height), std::pair(200, 100));
  // TRGB32 lists blue, green, red: 30, 20, 250 is 0xFA141E on screen. The whole buffer gets this
  // colour though just its left half is presented, so copying too much would show.
  Fill(surface, {0, 0, 200, 100}, TRGB32{30, 20, 250, 0});
  backend.Present(window, {0, 0, 100, 100});
  EXPECT_TRUE(PumpUntil([&] { return driver->ScreenPixel({10 + 50, 20 + 50}) == 0xFA141Eu; }))
      << std::hex << driver->ScreenPixel({10 + 50, 20 + 50});
  // Window position 150, 50 is right of the presented half, so the screen must keep the white from
  // ShowWindow although the buffer there is already red.
  EXPECT_EQ(driver->ScreenPixel({10 + 150, 20 + 50}), 0xFFFFFFu) << "outside the changed part";
}

// Frame after frame, each buffer handed out holds the last frame wherever it lacks nothing
// (a desktop that hands buffers back gives one that missed frames: what they changed is what
// it lacks); drawn where the frame changes and where it lacks, it shows exactly that frame.
TEST_F(BackendPromises, EachBufferHandedOutHoldsTheLastFrameExceptWhatItLacks) {
  const Size display = backend.PrimaryDisplaySize();
  const WindowId window = ShowWindow({0, 0, 320, 240}, /*maximized=*/true);
  // The frame as the test drew it: white, then one square a frame, each of its own colour.
  std::vector<TRGB32> last(std::size_t(display.width) * std::size_t(display.height), kWhite);
  // Rows of the expected frame are one display width apart and those of the surface one stride
  // apart, so the two offsets are computed separately.
  const auto draw = [&](const Surface& surface, const Rect& part) {
    for (std::int32_t y = part.top; y < part.bottom; ++y)
      std::copy_n(&last[std::size_t(y) * std::size_t(display.width) + part.left], part.Width(),
                  surface.pixels + std::size_t(y) * std::size_t(surface.stride) + part.left);
  };
  const auto centre = [](const Rect& r) { return Point{r.left + r.Width() / 2, r.top + r.Height() / 2}; };
  std::vector<Rect> squares;
  std::vector<std::uint32_t> colours;
  for (int n = 0; n < 6; ++n) {
    ASSERT_TRUE(PumpUntil([&] { return !backend.FramePending(window); })) << "frame " << n << " never shown";
    const FrameBuffer frame = backend.AcquireFrame(window);
    const Surface& surface = frame.surface;
    ASSERT_NE(surface.pixels, nullptr) << "frame " << n << ": no buffer once the last frame is shown";
    ASSERT_EQ(std::pair(surface.width, surface.height), std::pair(display.width, display.height));
    const Rect whole{0, 0, surface.width, surface.height};
    // A rectangle that equals its intersection with the whole lies inside it; an empty one is let
    // through first, wherever its edges are.
    EXPECT_TRUE(frame.lacking.Empty() || whole.Intersect(frame.lacking) == frame.lacking) << "lacking inside the buffer";
    // Counted and checked once, so a wrong buffer gives one failure per frame and not one per
    // pixel. The fourth byte of a pixel is not compared.
    long differing = 0;
    for (std::int32_t y = 0; y < surface.height; ++y)
      for (std::int32_t x = 0; x < surface.width; ++x) {
        if (frame.lacking.Contains({x, y})) continue;
        const TRGB32 got = surface.pixels[std::size_t(y) * std::size_t(surface.stride) + x];
        const TRGB32 want = last[std::size_t(y) * std::size_t(display.width) + x];
        differing += got.R != want.R || got.G != want.G || got.B != want.B;
      }
    EXPECT_EQ(differing, 0) << "frame " << n << ": pixels outside what the buffer lacks that are not the last frame's";

    // Squares step by 70 and 40 pixels and are 60 by 50, so they never overlap: n = 0 spans x 40
    // to 100, n = 1 starts at 110. The last ends at 450, 280, which the display must be large
    // enough to hold.
    const Rect square{40 + 70 * n, 30 + 40 * n, 40 + 70 * n + 60, 30 + 40 * n + 50};
    const TRGB32 colour{std::uint8_t(40 * n), std::uint8_t(200 - 30 * n), 90, 0};
    // The expected frame is updated before drawing, because both draws below copy from it and what
    // is lacking may overlap the new square.
    for (std::int32_t y = square.top; y < square.bottom; ++y)
      std::fill_n(&last[std::size_t(y) * std::size_t(display.width) + square.left], square.Width(), colour);
    draw(surface, square);
    draw(surface, frame.lacking);
    // Only the square is named as changed: the lacking part was redrawn to bring this buffer up to
    // date, but the screen already shows it from earlier frames.
    backend.Present(window, square);
    squares.push_back(square);
    colours.push_back(std::uint32_t(colour.R) << 16 | std::uint32_t(colour.G) << 8 | colour.B);
    EXPECT_TRUE(PumpUntil([&] { return driver->ScreenPixel(centre(square)) == colours.back(); }))
        << "frame " << n << " not shown: " << std::hex << driver->ScreenPixel(centre(square));
  }
  // Checks the squares again after the last frame, since an outdated buffer could have wiped an
  // earlier one after its own check had passed.
  for (std::size_t i = 0; i < squares.size(); ++i)
    EXPECT_EQ(driver->ScreenPixel(centre(squares[i])), colours[i]) << "square " << i << " of the last frame";
  EXPECT_EQ(driver->ScreenPixel({display.width - 1, display.height - 1}), 0xFFFFFFu);
}

// A frame drawn while the last one is still on its way (as the toolkit draws ahead) goes into
// a buffer that frame does not need: the last frame is shown as it was presented, and the new
// one once presented in its turn. Frame after frame, so buffers that take turns are checked too.
TEST_F(BackendPromises, FrameDrawnWhileTheLastIsOnItsWayLeavesThatOneAsPresented) {
  const Size display = backend.PrimaryDisplaySize();
  const WindowId window = ShowWindow({0, 0, 320, 240}, /*maximized=*/true);
  const Rect whole{0, 0, display.width, display.height};
  const Point middle{display.width / 2, display.height / 2};
  const std::uint32_t colours[] = {0xC81E1Eu, 0x1EC81Eu, 0x1E1EC8u, 0xC8C81Eu, 0x1EC8C8u};
  const auto draw = [&](const Surface& surface, std::uint32_t colour) {
    // Splits 0xRRGGBB from its low byte up, in TRGB32's order: 0xC81E1E gives blue 0x1E, green
    // 0x1E, red 0xC8. The whole surface is filled, so what the buffer lacks needs no separate
    // care.
    Fill(surface, {0, 0, surface.width, surface.height},
         TRGB32{std::uint8_t(colour), std::uint8_t(colour >> 8), std::uint8_t(colour >> 16), 0});
  };
  ASSERT_TRUE(PumpUntil([&] { return !backend.FramePending(window); }));
  const Surface first = backend.AcquireFrame(window).surface;
  ASSERT_NE(first.pixels, nullptr);
  draw(first, colours[0]);
  backend.Present(window, whole);
  for (std::size_t n = 1; n < std::size(colours); ++n) {
    // Read before acquiring: the frame may arrive in between, and asking afterwards could then
    // find nothing pending and blame a refusal that was justified.
    const bool pending = backend.FramePending(window);
    Surface next = backend.AcquireFrame(window).surface;
    // A backend may have no spare buffer while a frame is on its way; it must then hand one out
    // once that frame is shown.
    if (next.pixels == nullptr) {
      ASSERT_TRUE(pending) << "frame " << n << ": no buffer, and no frame on its way";
      ASSERT_TRUE(PumpUntil([&] { return !backend.FramePending(window); }));
      next = backend.AcquireFrame(window).surface;
      ASSERT_NE(next.pixels, nullptr) << "frame " << n << ": no buffer once the last frame is shown";
    }
    draw(next, colours[n]);
    ASSERT_TRUE(PumpUntil([&] { return !backend.FramePending(window); })) << "frame " << n - 1 << " never shown";
    // Frame n is fully drawn but not yet presented, so the screen must still show colour n - 1; a
    // buffer shared by both frames could show the new colour here.
    EXPECT_TRUE(PumpUntil([&] { return driver->ScreenPixel(middle) == colours[n - 1]; }))
        << "frame " << n - 1 << " changed by the one drawn while it was on its way: " << std::hex
        << driver->ScreenPixel(middle);
    backend.Present(window, whole);
  }
  // The loop checks the frame before the one it draws, colours 0 to 3, so the fifth is left to
  // check here.
  EXPECT_TRUE(PumpUntil([&] { return driver->ScreenPixel(middle) == colours[std::size(colours) - 1]; }))
      << std::hex << driver->ScreenPixel(middle);
}

}  // namespace
}  // namespace vorlendaze::platform::testing
