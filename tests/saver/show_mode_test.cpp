// Show mode end to end: creation, the hue loop, the close triggers.
#include <gtest/gtest.h>

#include "engine/hue_cycle.h"
#include "tests/saver/saver_run.h"

namespace vorlendaze::testing {
namespace {

using headless::HeadlessDesktop;

class ShowMode : public SaverRun {};

// Odd differences round to the even neighbour: 559.5 -> 560, 558.5 -> 558.
TEST_F(ShowMode, CentresThePictureRoundingHalvesToEven) {
  struct Case {
    int width, height, left, top;
  };
  for (const Case c : {Case{801, 600, 560, 240}, Case{803, 600, 558, 240}, Case{800, 601, 560, 240},
                       Case{16, 11, 952, 534}, Case{2000, 1200, -40, -60}}) {
    HeadlessDesktop fresh;
    fresh.program_path = desktop.program_path;
    fresh.MovePointer({700, 400});
    platform::SetBackend(&fresh);
    WritePicture(Pattern(c.width, c.height));
    int left = 0, top = 0, width = 0, height = 0;
    fresh.AtPump(1, [&](HeadlessDesktop& d) {
      left = Form6->Image1->Left();
      top = Form6->Image1->Top();
      width = Form6->Image1->Width();
      height = Form6->Image1->Height();
      d.PressKey(13);
    });
    fresh.arguments = std::vector<std::string>{};
    EXPECT_EQ(RunVorlendaze(0, nullptr), 0);
    EXPECT_EQ(std::tuple(left, top, width, height), std::tuple(c.left, c.top, c.width, c.height))
        << c.width << " x " << c.height;
    EXPECT_TRUE(fresh.TaskbarVisible());
  }
}

TEST_F(ShowMode, CoversTheDisplayHidesTaskbarAndPointer) {
  WritePicture(Pattern(16, 12));
  bool taskbar_visible = true;
  desktop.AtPump(2, [&](HeadlessDesktop& d) {
    taskbar_visible = d.TaskbarVisible();
    EXPECT_TRUE(Schliessbar);
    EXPECT_FALSE(BeendenX);
    EXPECT_EQ(Form6->Label1->BoundsRect().Left, 685);
    EXPECT_EQ(Form6->Label1->BoundsRect().Top, 385);
    EXPECT_EQ(Form6->Label1->Width(), 30);
    EXPECT_EQ(Form6->Label1->Height(), 30);
    EXPECT_FALSE(Form6->Image2->Visible());
    d.PressKey(27);
  });
  EXPECT_EQ(Run({}), 0);
  EXPECT_FALSE(taskbar_visible);
  const auto& w = MainWindow();
  EXPECT_EQ(w.bounds, (platform::Rect{0, 0, 1920, 1080}));
  EXPECT_TRUE(w.maximized);
  EXPECT_TRUE(w.borderless);
  EXPECT_EQ(w.caption, "Form6");
  EXPECT_EQ(w.parent, 0u);
  EXPECT_EQ(w.cursor, platform::Cursor::Hidden);
  EXPECT_TRUE(desktop.TaskbarVisible());
  EXPECT_TRUE(desktop.Errors().empty());
  // White around the picture; the picture after its passes at (952, 534).
  EXPECT_EQ(w.frame.Row(0)[0].R, 255);
  EXPECT_EQ(w.frame.Row(1079)[1919].B, 255);
}

// A key read during pass k's event processing ends the loop after pass k; the frame shows
// exactly k passes over the picture.
TEST_F(ShowMode, KeyEndsAfterThePassInWhichItArrived) {
  const Bitmap32 picture = Pattern(16, 12);
  WritePicture(picture);
  desktop.AtPump(6, [](HeadlessDesktop& d) { d.PressKey('A'); });  // pass 5 pumps the 6th time
  EXPECT_EQ(Run({}), 0);
  Bitmap32 expected = picture;
  for (int pass = 0; pass < 5; ++pass) HuePassLiteral(expected);
  const auto& frame = MainWindow().frame;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 16; ++x) {
      const TRGB32 got = frame.Row(534 + y)[952 + x], want = expected.Row(y)[x];
      ASSERT_EQ(std::tuple(got.R, got.G, got.B), std::tuple(want.R, want.G, want.B)) << x << "," << y;
    }
  }
  EXPECT_TRUE(desktop.TaskbarVisible());
}

TEST_F(ShowMode, MissingPictureIsReportedAndEndsTheProgram) {
  EXPECT_EQ(Run({}), 1);
  ASSERT_EQ(desktop.Errors().size(), 1u);
  EXPECT_NE(desktop.Errors()[0].find(PictureFile().string()), std::string::npos) << desktop.Errors()[0];
  EXPECT_NE(desktop.Errors()[0].find("no such file"), std::string::npos) << desktop.Errors()[0];
  EXPECT_TRUE(desktop.TaskbarVisible());
  EXPECT_EQ(desktop.TaskbarHides(), 1);
  EXPECT_FALSE(desktop.GaveUp());
}

}  // namespace
}  // namespace vorlendaze::testing
