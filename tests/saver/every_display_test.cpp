// Show mode on a desktop of several displays: each is covered white with the same pass of the
// picture centred on it; the pointer's square and the keys work from any of them; displays
// coming and going while it shows are covered and dropped; a preview covers nothing.
#include <gtest/gtest.h>

#include "tests/saver/saver_run.h"

namespace vorlendaze::testing {
namespace {

using platform::Monitor;
using platform::Rect;
using platform::headless::HeadlessBackend;

// The primary display is the fixture's 1920 x 1080 at (0, 0).
const Monitor kRight{Rect{1920, 0, 3200, 800}, 60, 1, false};   // 1280 x 800
const Monitor kLeftAbove{Rect{-1024, -600, 0, 168}, 60, 1, false};  // 1024 x 768

class EveryDisplay : public SaverRun {
 protected:
  EveryDisplay() { WritePicture(picture); }

  // The last window made to cover a display (after the run all are released), or nothing;
  // while it runs, only one the program still has.
  static const HeadlessBackend::Window* CoverOf(const HeadlessBackend& d, const Rect& display, bool kept = false) {
    const HeadlessBackend::Window* found = nullptr;
    for (const HeadlessBackend::Window& w : d.Windows()) {
      if (w.id != d.Windows().front().id && w.bounds == display && !(kept && w.released)) found = &w;
    }
    return found;
  }
  // The picture's part of a window's frame, centred on a display of that size.
  Bitmap32 ShownOn(const HeadlessBackend::Window& w, const Bitmap32& of) const {
    const auto centred = [](std::int32_t outer, std::int32_t inner) { return std::int32_t(toolkit::Round(outer / 2.0 - inner / 2.0)); };
    return Crop(w.frame, centred(w.bounds.Width(), of.Width()), centred(w.bounds.Height(), of.Height()), of.Width(),
                of.Height());
  }
  static std::int64_t WhitePixels(const Bitmap32& b) {
    std::int64_t white = 0;
    for (std::int32_t y = 0; y < b.Height(); ++y)
      for (std::int32_t x = 0; x < b.Width(); ++x) {
        const TRGB32 p = b.Row(y)[x];
        white += p.R == 255 && p.G == 255 && p.B == 255;
      }
    return white;
  }
};

// A key at the 6th pump ends it after pass 5: every display shows pass 5, white around it.
TEST_F(EveryDisplay, EachDisplayShowsTheSamePassCentredOnIt) {
  desktop.other_monitors = {kRight, kLeftAbove};
  desktop.AtPump(6, [](HeadlessBackend& d) { d.PressKey(1); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_SAME_RGB(ShownPicture(), AfterPasses(5));
  for (const Monitor& m : {kRight, kLeftAbove}) {
    const HeadlessBackend::Window* cover = CoverOf(desktop, m.bounds);
    ASSERT_NE(cover, nullptr) << "no window covers the display at " << m.bounds.left << "," << m.bounds.top;
    EXPECT_TRUE(cover->maximized && cover->borderless && cover->parent == 0);
    EXPECT_EQ(cover->cursor, platform::Cursor::Hidden);
    EXPECT_SAME_RGB(ShownOn(*cover, picture), AfterPasses(5));
    EXPECT_EQ(WhitePixels(cover->frame), std::int64_t(m.bounds.Width()) * m.bounds.Height() - picture.PixelCount())
        << "white around the picture";
  }
  EXPECT_EQ(desktop.Windows().size(), 3u) << "one window per display";
  EXPECT_TRUE(desktop.TaskbarVisible());
  EXPECT_TRUE(desktop.Errors().empty());
}

// A picture larger than the primary display but not than another: the larger display shows
// all of it, not only the part the primary one shows.
TEST_F(EveryDisplay, ALargerDisplayShowsMoreOfThePicture) {
  const Bitmap32 big = Pattern(1500, 900);
  WritePicture(big);
  const Outcome run = RunSaver({}, [](HeadlessBackend& d) {
    d.display = {1280, 720};
    d.other_monitors = {Monitor{Rect{1280, 0, 3200, 1080}, 60, 1, false}};
    d.AtPump(3, [](HeadlessBackend& d) { d.PressKey(1); });
  });
  EXPECT_EQ(run.status, 0);
  Bitmap32 after2 = big;
  HuePassLiteral(after2);
  HuePassLiteral(after2);
  const HeadlessBackend::Window* cover = CoverOf(run.desktop, Rect{1280, 0, 3200, 1080});
  ASSERT_NE(cover, nullptr);
  EXPECT_SAME_RGB(ShownOn(*cover, big), after2);
  EXPECT_SAME_RGB(Crop(run.desktop.Windows().front().frame, 0, 0, 1280, 720), Crop(after2, 110, 90, 1280, 720));
}

// The square lies around the pointer wherever it starts: on another display, moving inside the
// square goes on, leaving it ends; a key pressed with another display's window focused ends it.
TEST_F(EveryDisplay, PointerAndKeysWorkFromAnotherDisplay) {
  {
    const Outcome run = RunSaver({}, [](HeadlessBackend& d) {
      d.other_monitors = {kRight};
      d.MovePointer({2500, 300});
      d.AtPump(5, [](HeadlessBackend& d) { d.MovePointer({2514, 314}); });
      d.AtPump(8, [](HeadlessBackend& d) { d.MovePointer({2515, 300}); });
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.desktop.Pumps(), 8u) << "leaving the square on the other display ends it";
    EXPECT_TRUE(run.desktop.TaskbarVisible());
  }
  {
    int focused_cover = 0;
    const Outcome run = RunSaver({}, [&](HeadlessBackend& d) {
      d.other_monitors = {kRight};
      d.AtPump(4, [&](HeadlessBackend& d) {
        focused_cover = CoverOf(d, kRight.bounds, true) != nullptr;
        d.PressKey(32);  // the last window shown has the focus: the cover
      });
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(focused_cover);
    EXPECT_EQ(run.desktop.Pumps(), 4u);
  }
}

// A display plugged in while it shows is covered at the next pump with the pass of the moment;
// one unplugged loses its window; neither ends the saver.
TEST_F(EveryDisplay, DisplaysComingAndGoingAreCoveredAndDropped) {
  bool covered_after_plug = false, dropped_after_unplug = true;
  desktop.AtPump(10, [](HeadlessBackend& d) { d.ChangeOtherMonitors({kRight}); });
  desktop.AtPump(13, [&](HeadlessBackend& d) { covered_after_plug = CoverOf(d, kRight.bounds, true) != nullptr; });
  desktop.AtPump(20, [](HeadlessBackend& d) { d.ChangeOtherMonitors({kLeftAbove}); });
  desktop.AtPump(23, [&](HeadlessBackend& d) { dropped_after_unplug = CoverOf(d, kRight.bounds, true) == nullptr; });
  desktop.AtPump(31, [](HeadlessBackend& d) { d.PressKey(1); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(desktop.Pumps(), 31u) << "a display change ended the saver";
  EXPECT_TRUE(covered_after_plug);
  EXPECT_TRUE(dropped_after_unplug);
  const HeadlessBackend::Window* cover = CoverOf(desktop, kLeftAbove.bounds);
  ASSERT_NE(cover, nullptr);
  EXPECT_SAME_RGB(ShownOn(*cover, picture), AfterPasses(30));
  EXPECT_SAME_RGB(ShownPicture(), AfterPasses(30));
}

// The display on the right becomes the primary one: the pointer, which did not move, now lies at
// other screen coordinates. The square stays around it: moving inside goes on, leaving it ends.
TEST_F(EveryDisplay, APrimaryChangeKeepsTheSquareAroundThePointer) {
  bool right_is_own = false, old_primary_covered = false;
  desktop.other_monitors = {kRight};
  desktop.MovePointer({100, 100});
  desktop.AtPump(10, [](HeadlessBackend& d) {
    d.ChangePrimary({1920, 0}, {1280, 800}, {Monitor{Rect{-1920, 0, 0, 1080}, 60, 1, false}});
  });
  desktop.AtPump(14, [&](HeadlessBackend& d) {
    right_is_own = d.Windows().front().bounds == Rect{0, 0, 1280, 800};
    old_primary_covered = CoverOf(d, Rect{-1920, 0, 0, 1080}, true) != nullptr;
    d.MovePointer({-1810, 110});
  });
  desktop.AtPump(20, [](HeadlessBackend& d) { d.MovePointer({-1840, 100}); });
  desktop.AtPump(40, [](HeadlessBackend& d) { d.PressKey(1); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(desktop.Pumps(), 20u) << "ended by the change (sooner) or the square left behind (later)";
  EXPECT_TRUE(right_is_own);
  EXPECT_TRUE(old_primary_covered);
}

// The display the pointer is on is unplugged; the desktop puts the pointer at the edge of the
// primary one. That is no motion of the user's: the square follows it there.
TEST_F(EveryDisplay, ThePointersDisplayGoneTheSquareFollowsThePointer) {
  desktop.other_monitors = {kRight};
  desktop.MovePointer({1980, 60});
  desktop.AtPump(10, [](HeadlessBackend& d) { d.ChangeOtherMonitors({}, {1919, 60}); });
  bool dropped = false;
  desktop.AtPump(14, [&](HeadlessBackend& d) {
    dropped = CoverOf(d, kRight.bounds, true) == nullptr;
    d.MovePointer({1910, 70});
  });
  desktop.AtPump(20, [](HeadlessBackend& d) { d.MovePointer({1880, 60}); });
  desktop.AtPump(40, [](HeadlessBackend& d) { d.PressKey(1); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(desktop.Pumps(), 20u) << "ended by the change (sooner) or the square left behind (later)";
  EXPECT_TRUE(dropped);
}

// The passes keep the primary display's pace; a cover presents only once its last frame is
// on screen, and so shows a frame at (nearly) every refresh too.
TEST_F(EveryDisplay, CoversKeepThePaceOfThePrimaryDisplay) {
  desktop.refresh_hz = 60;
  desktop.other_monitors = {kRight};
  desktop.AtTime(1000, [](HeadlessBackend& d) { d.PressKey(1); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_NEAR(MainWindow().frames_shown, 60, 2);
  const HeadlessBackend::Window* cover = CoverOf(desktop, kRight.bounds);
  ASSERT_NE(cover, nullptr);
  EXPECT_LE(cover->presents, MainWindow().presents);
  EXPECT_GE(cover->frames_shown, 50);
}

// A preview lies in its host only, whatever the displays.
TEST_F(EveryDisplay, APreviewCoversNoDisplay) {
  const platform::NativeHandle host = desktop.AddHostWindow({300, 200, 452, 312});
  desktop.other_monitors = {kRight};
  desktop.AtTime(3000, [host](HeadlessBackend& d) { d.SetHostVisible(host, false); });
  EXPECT_EQ(Run({"/p", std::to_string(host)}), 0);
  EXPECT_EQ(desktop.Windows().size(), 1u);
}

}  // namespace
}  // namespace vorlendaze::testing
