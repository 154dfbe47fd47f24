// Preview mode end to end: embedding, the still picture, only the timer ends it.
#include <gtest/gtest.h>

#include "tests/saver/saver_run.h"

namespace vorlendaze::testing {
namespace {

using headless::HeadlessDesktop;

class PreviewMode : public SaverRun {
 protected:
  PreviewMode() { WritePicture(Pattern(16, 12)); }
  platform::Rect host_rect{300, 200, 452, 312};  // 152 x 112
  platform::NativeHandle host = desktop.AddHostWindow(host_rect);
  std::string HostArgument() const { return std::to_string(host); }
};

TEST_F(PreviewMode, EmbedsInTheHostAndEndsWhenItIsHidden) {
  bool taskbar_visible = true;
  desktop.AtTime(2500, [&](HeadlessDesktop& d) {
    taskbar_visible = d.TaskbarVisible();
    EXPECT_FALSE(Schliessbar);
    EXPECT_TRUE(Form6->Image2->Visible());
    d.PressKey(13);
    d.MovePointer({0, 0});
  });
  desktop.AtTime(5000, [&](HeadlessDesktop& d) { d.SetHostVisible(host, false); });
  EXPECT_EQ(Run({"/p", HostArgument()}), 0);
  EXPECT_FALSE(taskbar_visible);
  EXPECT_TRUE(desktop.TaskbarVisible());
  EXPECT_LE(desktop.NowMs(), 6000u);
  EXPECT_GE(desktop.NowMs(), 5000u);
  const auto& w = MainWindow();
  EXPECT_EQ(w.parent, host);
  EXPECT_EQ(w.bounds, (platform::Rect{0, 0, 152, 112}));
  EXPECT_EQ(w.cursor, platform::Cursor::Default);
  EXPECT_TRUE(desktop.Errors().empty());
}

}  // namespace
}  // namespace vorlendaze::testing
