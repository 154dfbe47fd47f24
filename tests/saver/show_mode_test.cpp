// Show mode end to end: creation, the hue loop, the close triggers, the faults.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/hue_cycle.h"
#include "tests/saver/saver_run.h"

namespace vorlendaze::testing {
namespace {

using platform::headless::HeadlessBackend;

class ShowMode : public SaverRun {
 protected:
  ShowMode() { WritePicture(picture); }
};

// Odd differences round to the even neighbour: 559.5 -> 560, 558.5 -> 558.
TEST_F(ShowMode, CentresThePictureRoundingHalvesToEven) {
  struct Case {
    int width, height, left, top;
  };
  for (const Case c : {Case{801, 600, 560, 240}, Case{803, 600, 558, 240}, Case{800, 601, 560, 240},
                       Case{800, 603, 560, 238}, Case{16, 11, 952, 534}, Case{2000, 1200, -40, -60}}) {
    WritePicture(Pattern(c.width, c.height));
    int left = 0, top = 0, width = 0, height = 0;
    const Outcome run = RunSaver({}, [&](HeadlessBackend& d) {
      d.AtPump(1, [&](HeadlessBackend& d) {
        left = Form6->Image1->Left();
        top = Form6->Image1->Top();
        width = Form6->Image1->Width();
        height = Form6->Image1->Height();
        d.PressKey(13);
      });
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(std::tuple(left, top, width, height), std::tuple(c.left, c.top, c.width, c.height))
        << c.width << " x " << c.height;
    EXPECT_TRUE(run.desktop.TaskbarVisible());
  }
}

TEST_F(ShowMode, CoversTheDisplayHidesTaskbarAndPointer) {
  bool taskbar_visible = true;
  desktop.AtPump(2, [&](HeadlessBackend& d) {
    taskbar_visible = d.TaskbarVisible();
    EXPECT_TRUE(Schliessbar);
    EXPECT_FALSE(BeendenX);
    EXPECT_EQ(Form6->Label1->Left(), 685);  // pointer at (700, 400)
    EXPECT_EQ(Form6->Label1->Top(), 385);
    EXPECT_EQ(Form6->Label1->Width(), 30);
    EXPECT_EQ(Form6->Label1->Height(), 30);
    EXPECT_FALSE(Form6->Image2->Visible());
    EXPECT_TRUE(Form6->Timer1->Enabled());
    d.PressKey(27);
  });
  EXPECT_EQ(Run({}), 0);
  EXPECT_FALSE(taskbar_visible);
  EXPECT_TRUE(desktop.TaskbarVisible());
  EXPECT_EQ(desktop.TaskbarHides(), 1);
  EXPECT_EQ(desktop.TaskbarShows(), 1);
  const auto& w = MainWindow();
  EXPECT_EQ(w.bounds, (platform::Rect{0, 0, 1920, 1080}));
  EXPECT_TRUE(w.maximized);
  EXPECT_TRUE(w.borderless);
  EXPECT_EQ(w.caption, "Form6");
  EXPECT_EQ(w.parent, 0u);
  EXPECT_EQ(w.cursor, platform::Cursor::Hidden);
  EXPECT_TRUE(desktop.Errors().empty());
  EXPECT_EQ(w.frame.Row(0)[0].R, 255);
  EXPECT_EQ(w.frame.Row(1079)[1919].B, 255);
  EXPECT_EQ(w.frame.Row(kTop - 1)[kLeft].G, 255);
  EXPECT_EQ(Form6, nullptr);
}

// Every argument but exactly "/p" is show mode: the loop runs, the window is not embedded.
TEST_F(ShowMode, EveryFirstArgumentButSlashLowerPIsShowMode) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"/P"}, {"-p"}, {"/s"}, {"/c"}, {"/c:1234"}, {"p"}, {"/p "}}) {
    const std::string shown = arguments.empty() ? "no argument" : arguments[0];
    const Outcome run = RunSaver(arguments, [](HeadlessBackend& d) { d.AtPump(4, [](HeadlessBackend& d) { d.PressKey(' '); }); });
    EXPECT_EQ(run.status, 0) << shown;
    const auto& w = run.desktop.Windows().at(0);
    EXPECT_EQ(w.parent, 0u) << shown;
    EXPECT_EQ(w.cursor, platform::Cursor::Hidden) << shown;
    EXPECT_GE(w.presents, 3) << shown << ": the loop painted its passes";
    EXPECT_TRUE(run.desktop.Errors().empty()) << shown;
    EXPECT_TRUE(run.desktop.TaskbarVisible()) << shown;
  }
}

// A key read during pass k's event processing ends the loop after pass k; the frame shows
// exactly k passes over the picture. Any key does, whatever its code.
TEST_F(ShowMode, AnyKeyEndsAfterThePassInWhichItArrived) {
  for (const platform::KeyCode key : {0x10u, 0x11u, 0x12u, 0x25u, 0x0Du, 0x1Bu, 0x79u, 0xFFE1u, 0u}) {
    SCOPED_TRACE(key);
    const Outcome run = RunSaver({}, [key](HeadlessBackend& d) {
      d.AtPump(6, [key](HeadlessBackend& d) { d.PressKey(key); });  // pass 5 pumps the 6th time
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.desktop.Pumps(), 6u);
    EXPECT_SAME_RGB(ShownPicture(run.desktop), AfterPasses(5));
    EXPECT_TRUE(run.desktop.TaskbarVisible());
  }
}

// The sentinel covers columns P.x-15..P.x+14 and rows P.y-15..P.y+14.
TEST_F(ShowMode, PointerLeavingTheSentinelSquareEndsIt) {
  struct Case {
    int dx, dy;
    bool ends;
  };
  const Case cases[] = {
      {0, 0, false},   {14, 0, false},  {-15, 0, false}, {0, 14, false},  {0, -15, false}, {14, 14, false},
      {-15, -15, false}, {15, 0, true}, {-16, 0, true},  {0, 15, true},   {0, -16, true},  {300, 300, true},
  };
  for (const Case& c : cases) {
    bool running_on = false;
    const Outcome run = RunSaver({}, [&](HeadlessBackend& d) {
      d.AtPump(3, [c](HeadlessBackend& d) { d.MovePointer({700 + c.dx, 400 + c.dy}); });
      d.AtPump(8, [&](HeadlessBackend& d) {
        running_on = true;
        EXPECT_FALSE(BeendenX);
        d.PressKey(1);
      });
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(running_on, !c.ends) << c.dx << "," << c.dy;
    if (c.ends) {
      EXPECT_EQ(run.desktop.Pumps(), 3u) << c.dx << "," << c.dy;
    }
    EXPECT_TRUE(run.desktop.TaskbarVisible());
  }
}

// Moving back and forth inside keeps it running; leaving later still ends it.
TEST_F(ShowMode, PointerWanderingInsideTheSquareKeepsItRunning) {
  for (int i = 0; i < 10; ++i) {
    desktop.AtPump(3 + i, [i](HeadlessBackend& d) { d.MovePointer({700 + (i % 2 ? 14 : -15), 400 + (i % 3) * 7 - 7}); });
  }
  desktop.AtPump(20, [](HeadlessBackend& d) {
    EXPECT_FALSE(BeendenX);
    d.MovePointer({750, 400});
  });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(desktop.Pumps(), 20u);
}

// A pointer that starts off the window (another display) puts the sentinel off it: moving
// the pointer never ends the saver, a key still does.
TEST_F(ShowMode, PointerStartingOffTheWindowLeavesOnlyKeyAndTimer) {
  desktop.MovePointer({-500, 300});
  desktop.AtPump(3, [](HeadlessBackend& d) { d.MovePointer({-480, 310}); });
  desktop.AtPump(4, [](HeadlessBackend& d) { d.MovePointer({100, 100}); });
  desktop.AtPump(5, [](HeadlessBackend& d) { d.MovePointer({-2000, 100}); });
  desktop.AtPump(9, [](HeadlessBackend& d) {
    EXPECT_FALSE(BeendenX);
    EXPECT_EQ(Form6->Label1->Left(), -515);
    d.PressKey(1);
  });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(desktop.Pumps(), 9u);
}

// The visibility check runs every 1000 ms in show mode too. (The pointer is kept off the
// window: hiding a window under the pointer also reports it leaving the sentinel.)
TEST_F(ShowMode, TimerEndsItOnceTheWindowIsNotVisible) {
  desktop.MovePointer({-500, 300});
  desktop.pump_step_ms = 10;
  desktop.AtTime(1500, [](HeadlessBackend& d) { d.HideWindow(d.Windows().at(0).id); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_GE(desktop.NowMs(), 2000u);
  EXPECT_LE(desktop.NowMs(), 2010u);
  EXPECT_TRUE(desktop.TaskbarVisible());
}

TEST_F(ShowMode, RunsWithoutATaskbar) {
  desktop.has_taskbar = false;
  desktop.AtPump(3, [](HeadlessBackend& d) { d.PressKey(1); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(desktop.TaskbarHides(), 0);
  EXPECT_EQ(desktop.TaskbarShows(), 0);
  EXPECT_TRUE(desktop.Errors().empty());
}

// Pass 71 starts again from the file: unchanged, it shows what pass 1 showed.
TEST_F(ShowMode, Pass71RereadsTheFile) {
  Bitmap32 pass1, pass70, pass71;
  desktop.AtPump(2, [&](HeadlessBackend&) { pass1 = Form6->Image1->Picture()->Bitmap()->Pixels(); });
  desktop.AtPump(71, [&](HeadlessBackend&) { pass70 = Form6->Image1->Picture()->Bitmap()->Pixels(); });
  desktop.AtPump(72, [&](HeadlessBackend& d) {
    pass71 = Form6->Image1->Picture()->Bitmap()->Pixels();
    d.PressKey(1);
  });
  EXPECT_EQ(Run({}), 0);
  EXPECT_SAME_RGB(pass1, AfterPasses(1));
  EXPECT_SAME_RGB(pass70, AfterPasses(70));
  EXPECT_SAME_RGB(pass71, AfterPasses(1));
}

// From the second cycle on, 71 passes follow each re-read: pass 141 is the 71st conversion
// since pass 71's read, a state no pass of the first cycle shows; pass 142 reads again and
// shows what pass 1 showed.
TEST_F(ShowMode, FromTheSecondCycleOnSeventyOneStatesRepeat) {
  ASSERT_FALSE(SameRgb(AfterPasses(141), AfterPasses(70))) << "the picture must change on its 71st conversion";
  std::vector<Bitmap32> shown(143);
  for (int pass = 1; pass <= 142; ++pass)
    desktop.AtPump(std::uint64_t(pass) + 1, [&shown, pass](HeadlessBackend& d) {
      shown[std::size_t(pass)] = Form6->Image1->Picture()->Bitmap()->Pixels();
      if (pass == 142) d.PressKey(1);
    });
  EXPECT_EQ(Run({}), 0);
  EXPECT_SAME_RGB(shown[141], AfterPasses(141));
  for (int pass = 1; pass <= 70; ++pass) EXPECT_FALSE(SameRgb(shown[141], shown[std::size_t(pass)])) << "pass " << pass;
  EXPECT_SAME_RGB(shown[142], shown[1]);
  EXPECT_SAME_RGB(shown[140], shown[70]);
}

// A picture larger than the display: only the part on the display is held and cycled, and
// what the display shows is what the whole picture's passes give there, before and after the
// re-read. The picture keeps its full size for Image1 and its centring.
TEST_F(ShowMode, OnlyThePartOnTheDisplayIsHeldAndCycled) {
  HeadlessBackend& fresh = FreshBackend();
  fresh.program_path = program_path;
  fresh.display = {64, 48};
  fresh.MovePointer({30, 20});
  const Bitmap32 large = Pattern(101, 77);
  WritePicture(large);
  // Centred at Round(32 - 50.5) = -18 and Round(24 - 38.5) = -14: columns 18..81, rows 14..61.
  const Rect seen{18, 14, 82, 62};
  const auto shown_after = [&](int passes) {
    Bitmap32 whole = large;
    for (int pass = 0; pass < passes; ++pass) HuePassLiteral(whole);
    return Crop(whole, seen.left, seen.top, seen.Width(), seen.Height());
  };
  struct Look {
    int pass;
    Bitmap32 held;  // the bitmap's pixels after the pass
  };
  std::vector<Look> looks;
  for (int pass : {1, 2, 70, 71, 72}) {
    fresh.AtPump(std::uint64_t(pass) + 1, [&looks, pass](HeadlessBackend& d) {
      const toolkit::TBitmap& bitmap = *Form6->Image1->Picture()->Bitmap();
      EXPECT_EQ(std::tuple(bitmap.Width(), bitmap.Height()), std::tuple(101, 77));
      EXPECT_EQ(bitmap.HeldPart(), (Rect{18, 14, 82, 62})) << "pass " << pass;
      EXPECT_EQ(std::tuple(Form6->Image1->Left(), Form6->Image1->Top()), std::tuple(-18, -14));
      EXPECT_EQ(std::tuple(Form6->Image1->Width(), Form6->Image1->Height()), std::tuple(101, 77));
      looks.push_back({pass, bitmap.Pixels()});
      if (pass == 72) d.PressKey(1);
    });
  }
  EXPECT_EQ(RunVorlendaze({}), 0);
  ASSERT_EQ(looks.size(), 5u);
  for (const Look& look : looks) {
    SCOPED_TRACE("pass " + std::to_string(look.pass));
    EXPECT_SAME_RGB(look.held, shown_after(look.pass > 70 ? look.pass - 70 : look.pass));
  }
  EXPECT_SAME_RGB(fresh.Windows().at(0).frame, shown_after(2));  // pass 72, the last one
}

// A file whose size changed: the bitmap and Image1 take the new size, the place stays.
TEST_F(ShowMode, RereadTakesANewSizeButKeepsThePlace) {
  const Bitmap32 bigger = Pattern(40, 30);
  desktop.AtPump(30, [&](HeadlessBackend&) { WritePicture(bigger); });
  std::tuple<int, int, int, int> before, after;
  desktop.AtPump(71, [&](HeadlessBackend&) {
    before = {Form6->Image1->Left(), Form6->Image1->Top(), Form6->Image1->Width(), Form6->Image1->Height()};
  });
  Bitmap32 pass71;
  desktop.AtPump(72, [&](HeadlessBackend&) {
    after = {Form6->Image1->Left(), Form6->Image1->Top(), Form6->Image1->Width(), Form6->Image1->Height()};
    pass71 = Form6->Image1->Picture()->Bitmap()->Pixels();
  });
  desktop.AtPump(73, [](HeadlessBackend& d) { d.PressKey(1); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(before, std::tuple(kLeft, kTop, 16, 12));
  EXPECT_EQ(after, std::tuple(kLeft, kTop, 40, 30));
  Bitmap32 expected = bigger;
  HuePassLiteral(expected);
  EXPECT_SAME_RGB(pass71, expected);
  // The frame shows the bigger picture from the same top-left corner.
  const TRGB32 corner = MainWindow().frame.Row(kTop + 29)[kLeft + 39];
  EXPECT_NE(std::tuple(corner.R, corner.G, corner.B), std::tuple(255, 255, 255));
}

// A failed re-read ends the loop, reported once; the last image stays and the triggers work.
TEST_F(ShowMode, FailedRereadStopsTheLoopButNotTheWindow) {
  desktop.AtPump(30, [&](HeadlessBackend&) { std::filesystem::remove(PictureFile()); });
  desktop.AtPump(200, [](HeadlessBackend& d) {
    EXPECT_EQ(d.Errors().size(), 1u);
    EXPECT_TRUE(Schliessbar);
    d.PressKey(1);
  });
  EXPECT_EQ(Run({}), 1);
  ASSERT_EQ(desktop.Errors().size(), 1u);
  EXPECT_NE(desktop.Errors()[0].find("Screensaver.bmp"), std::string::npos) << desktop.Errors()[0];
  EXPECT_SAME_RGB(ShownPicture(), AfterPasses(70));
  EXPECT_EQ(desktop.Pumps(), 200u);
  EXPECT_TRUE(desktop.TaskbarVisible());
}

// The desktop asking the program to end (signal, window manager) ends the loop after its pass.
TEST_F(ShowMode, OutsideCloseEndsTheLoopAfterItsPass) {
  desktop.AtPump(6, [](HeadlessBackend& d) { d.RequestClose(); });
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(desktop.Pumps(), 6u);
  EXPECT_SAME_RGB(ShownPicture(), AfterPasses(5));
  EXPECT_TRUE(desktop.TaskbarVisible());
  EXPECT_FALSE(desktop.GaveUp());
}

// The picture beside the program, not in the working folder.
TEST_F(ShowMode, MissingPictureIsReportedAndEndsTheProgram) {
  std::filesystem::remove(PictureFile());
  EXPECT_EQ(Run({}), 1);
  ASSERT_EQ(desktop.Errors().size(), 1u);
  EXPECT_NE(desktop.Errors()[0].find(PictureFile().string()), std::string::npos) << desktop.Errors()[0];
  EXPECT_NE(desktop.Errors()[0].find("no such file"), std::string::npos) << desktop.Errors()[0];
  EXPECT_TRUE(desktop.TaskbarVisible());
  EXPECT_EQ(desktop.TaskbarHides(), 1);
  EXPECT_EQ(desktop.Pumps(), 0u);
  for (const auto& w : desktop.Windows()) EXPECT_FALSE(w.shown);
}

TEST_F(ShowMode, UnreadablePictureIsReportedWithItsReason) {
  std::ofstream(PictureFile(), std::ios::binary) << "not a picture at all, really";
  EXPECT_EQ(Run({}), 1);
  ASSERT_EQ(desktop.Errors().size(), 1u);
  EXPECT_EQ(desktop.Errors()[0].rfind("Cannot load picture \"" + PictureFile().string() + "\": ", 0), 0u)
      << desktop.Errors()[0];
  EXPECT_TRUE(desktop.TaskbarVisible());
}

}  // namespace
}  // namespace vorlendaze::testing

namespace vorlendaze::testing {
namespace {

// The display changes size under a running show mode (X11 display modes: the host's window
// does): the window takes the new size, the centred picture is centred again by the same
// rounding, the sentinel stays where it was, and the passes go on.
TEST_F(ShowMode, FollowsTheDisplaysSizeAndCentresThePictureAgain) {
  struct Seen {
    int form_width, form_height, left, top, label_left;
  };
  std::vector<Seen> seen;
  const auto look = [&seen] {
    seen.push_back({Form6->Width(), Form6->Height(), Form6->Image1->Left(), Form6->Image1->Top(),
                    Form6->Label1->Left()});
  };
  desktop.AtPump(3, [&](HeadlessBackend& d) {
    look();
    d.ResizeDisplay({801, 603});
  });
  desktop.AtPump(6, [&](HeadlessBackend& d) {
    look();
    d.ResizeDisplay({1001, 501});  // still holding the pointer, so the sentinel stays quiet
  });
  desktop.AtPump(9, [&](HeadlessBackend& d) {
    look();
    d.PressKey(13);
  });
  EXPECT_EQ(Run({}), 0);
  ASSERT_EQ(seen.size(), 3u);
  // 16 x 12 picture: (1920 - 16) / 2 = 952; (801 - 16) / 2 = 392.5 -> 392; (603 - 12) / 2 =
  // 295.5 -> 296; (1001 - 16) / 2 = 492.5 -> 492; (501 - 12) / 2 = 244.5 -> 244.
  EXPECT_EQ(std::tuple(seen[0].form_width, seen[0].form_height, seen[0].left, seen[0].top), std::tuple(1920, 1080, 952, 534));
  EXPECT_EQ(std::tuple(seen[1].form_width, seen[1].form_height, seen[1].left, seen[1].top), std::tuple(801, 603, 392, 296));
  EXPECT_EQ(std::tuple(seen[2].form_width, seen[2].form_height, seen[2].left, seen[2].top), std::tuple(1001, 501, 492, 244));
  EXPECT_EQ(seen[1].label_left, seen[0].label_left);
  EXPECT_EQ(seen[2].label_left, seen[0].label_left);
  EXPECT_EQ(std::pair(MainWindow().frame.Width(), MainWindow().frame.Height()), std::pair(1001, 501));
}

}  // namespace
}  // namespace vorlendaze::testing
