// Preview mode end to end: embedding, the still picture, only the timer ends it, and a host
// argument that cannot be used.
#include <gtest/gtest.h>

#include "image/png_decoder.h"
#include "tests/saver/saver_run.h"

extern const unsigned char vorlendaze_Preview_png[];
extern const std::size_t vorlendaze_Preview_png_size;

namespace vorlendaze::testing {
namespace {

using platform::headless::HeadlessBackend;

class PreviewMode : public SaverRun {
 protected:
  PreviewMode() { WritePicture(Pattern(16, 12)); }
  platform::NativeHandle AddHost(const platform::Rect& rect) { return host = desktop.AddHostWindow(rect); }
  std::string HostArgument() const { return std::to_string(host); }
  // Ends the preview by hiding the host at ms.
  void HideHostAt(std::uint64_t ms) {
    desktop.AtTime(ms, [this](HeadlessBackend& d) { d.SetHostVisible(host, false); });
  }
  platform::NativeHandle host = 0;
};

TEST_F(PreviewMode, BuiltInPictureIsThePngWeShip) {
  Bitmap32 preview;
  std::string reason;
  ASSERT_TRUE(image::DecodePng({vorlendaze_Preview_png, vorlendaze_Preview_png_size}, preview, reason)) << reason;
  EXPECT_EQ(std::pair(preview.Width(), preview.Height()), std::pair(228, 168));
  // The decoder keeps colour only: nothing in the picture may be see-through (no alpha
  // channel, colour types 4 and 6, and no transparency chunk).
  const std::string_view bytes(reinterpret_cast<const char*>(vorlendaze_Preview_png), vorlendaze_Preview_png_size);
  EXPECT_EQ(bytes[25] & 4, 0) << "colour type " << int(bytes[25]);
  EXPECT_EQ(bytes.find("tRNS"), std::string_view::npos);
}

TEST_F(PreviewMode, EmbedsInTheHostShowingTheBuiltInPicture) {
  AddHost({300, 200, 452, 312});  // 152 x 112
  bool taskbar_visible = true;
  desktop.AtTime(2500, [&](HeadlessBackend& d) {
    taskbar_visible = d.TaskbarVisible();
    EXPECT_FALSE(Schliessbar);
    EXPECT_FALSE(BeendenX);
    EXPECT_TRUE(Form6->Image2->Visible());
    // Centred on the host's width and (still) the display's height.
    EXPECT_EQ(Form6->Image1->Left(), 68);
    EXPECT_EQ(Form6->Image1->Top(), 534);
    EXPECT_EQ(std::tuple(Form6->Left(), Form6->Top(), Form6->Width(), Form6->Height()), std::tuple(0, 0, 152, 112));
  });
  HideHostAt(5000);
  EXPECT_EQ(Run({"/p", HostArgument()}), 0);
  EXPECT_FALSE(taskbar_visible);
  EXPECT_TRUE(desktop.TaskbarVisible());
  EXPECT_TRUE(desktop.Errors().empty());
  const auto& w = MainWindow();
  EXPECT_EQ(w.parent, host);
  EXPECT_EQ(w.bounds, (platform::Rect{0, 0, 152, 112}));
  EXPECT_EQ(w.cursor, platform::Cursor::Default);
  // The 228 x 168 picture stretched to 233 x 169 at (0, 0), cut at the host's size.
  Bitmap32 preview;
  std::string reason;
  ASSERT_TRUE(image::DecodePng({vorlendaze_Preview_png, vorlendaze_Preview_png_size}, preview, reason));
  for (int y = 0; y < 112; ++y) {
    for (int x = 0; x < 152; ++x) {
      const TRGB32 got = w.frame.Row(y)[x], want = preview.Row(y * 168 / 169)[x * 228 / 233];
      ASSERT_EQ(std::tuple(got.R, got.G, got.B), std::tuple(want.R, want.G, want.B)) << x << "," << y;
    }
  }
}

// No loop runs: the picture stays still, keys and the pointer do nothing, and the timer
// ends the preview within 1000 ms of the host being hidden.
TEST_F(PreviewMode, OnlyTheTimerEndsItWithin1000msOfTheHostHiding) {
  AddHost({0, 0, 200, 150});
  desktop.MovePointer({100, 75});
  desktop.AtTime(1200, [](HeadlessBackend& d) {
    d.PressKey(13);
    d.PressKey(27);
    d.MovePointer({190, 10});
    d.MovePointer({-300, 900});
  });
  int presents_at_3000 = 0;
  desktop.AtTime(3000, [&](HeadlessBackend& d) {
    EXPECT_FALSE(BeendenX);
    presents_at_3000 = d.Windows().at(0).presents;
  });
  HideHostAt(4321);
  EXPECT_EQ(Run({"/p", HostArgument()}), 0);
  EXPECT_GE(desktop.NowMs(), 4321u);
  EXPECT_LE(desktop.NowMs(), 5321u);
  EXPECT_EQ(MainWindow().presents, presents_at_3000) << "a still picture is painted once";
  EXPECT_TRUE(desktop.TaskbarVisible());
  EXPECT_FALSE(desktop.GaveUp());
}

TEST_F(PreviewMode, HostDestroyedEndsIt) {
  AddHost({0, 0, 200, 150});
  desktop.AtTime(2500, [this](HeadlessBackend& d) { d.DestroyHostWindow(host); });
  EXPECT_EQ(Run({"/p", HostArgument()}), 0);
  EXPECT_LE(desktop.NowMs(), 3500u);
  EXPECT_TRUE(desktop.TaskbarVisible());
  EXPECT_FALSE(desktop.GaveUp());
}

// Val's number forms name the host as well as plain decimal.
TEST_F(PreviewMode, HostHandleInAnyNumberFormValAccepts) {
  AddHost({0, 0, 64, 48});
  char hex[32];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(host));
  for (const std::string& argument : {HostArgument(), "+" + HostArgument(), "$" + std::string(hex), "0x" + std::string(hex),
                                      "0X" + std::string(hex), "  " + HostArgument()}) {
    const Outcome run = RunSaver({"/p", argument}, [this](HeadlessBackend& d) {
      const platform::NativeHandle h = d.AddHostWindow({0, 0, 64, 48});
      ASSERT_EQ(h, host);
      d.AtTime(1500, [h](HeadlessBackend& d) { d.SetHostVisible(h, false); });
    });
    EXPECT_EQ(run.status, 0) << argument;
    EXPECT_TRUE(run.desktop.Errors().empty()) << argument;
    EXPECT_EQ(run.desktop.Windows().at(0).parent, host) << argument;
  }
}

// A host argument that is missing, not a number, out of range or not a window: the reason
// is reported, the taskbar comes back, exit status 1, and no window is ever shown.
TEST_F(PreviewMode, UnusableHostArgumentIsAStartUpError) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  const Case cases[] = {
      {{"/p"}, "Preview: no host window handle given after \"/p\""},
      {{"/p", ""}, "Preview: \"\" is not a window handle"},
      {{"/p", "window"}, "Preview: \"window\" is not a window handle"},
      {{"/p", "12ab"}, "Preview: \"12ab\" is not a window handle"},
      // One line per error, whatever the argument holds.
      {{"/p", "12\n34"}, "Preview: \"12\\n34\" is not a window handle"},
      {{"/p", "\x1b]0;title\a"}, "Preview: \"\\x1b]0;title\\x07\" is not a window handle"},
      {{"/p", "5242880 "}, "Preview: \"5242880 \" is not a window handle"},
      {{"/p", "99999999999999999999"}, "Preview: \"99999999999999999999\" is not a window handle"},
      {{"/p", "-5242880"}, "Preview: -5242880 is not a window"},
      {{"/p", "0"}, "Preview: 0 is not a window"},
      {{"/p", "12345"}, "Preview: 12345 is not a window"},
      {{"/p", "4294967296"}, "Preview: 4294967296 is not a window"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunSaver(c.arguments, [](HeadlessBackend& d) {
      d.AddHostWindow({0, 0, 64, 48});  // 5242880, the only window there is
    });
    EXPECT_EQ(run.status, 1) << c.message;
    ASSERT_EQ(run.desktop.Errors().size(), 1u) << c.message;
    EXPECT_EQ(run.desktop.Errors()[0], c.message);
    EXPECT_TRUE(run.desktop.TaskbarVisible()) << c.message;
    EXPECT_EQ(run.desktop.TaskbarHides(), 1) << c.message;
    EXPECT_EQ(run.desktop.Pumps(), 0u) << c.message;
    for (const auto& w : run.desktop.Windows()) EXPECT_FALSE(w.shown) << c.message;
  }
}

TEST_F(PreviewMode, MissingPictureIsReportedBeforeTheHostIsLookedAt) {
  std::filesystem::remove(PictureFile());
  AddHost({0, 0, 64, 48});
  EXPECT_EQ(Run({"/p", HostArgument()}), 1);
  ASSERT_EQ(desktop.Errors().size(), 1u);
  EXPECT_NE(desktop.Errors()[0].find("Screensaver.bmp"), std::string::npos);
  EXPECT_TRUE(desktop.TaskbarVisible());
}

}  // namespace
}  // namespace vorlendaze::testing
