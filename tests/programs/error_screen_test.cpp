// The screen a host's window shows when the saver cannot run in it, on the headless desktop:
// the reason in black lines centred on white, laid out again when the display changes size,
// until the program is asked to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "programs/linux/error_screen.h"
#include "tests/support/fresh_backend.h"

namespace vorlendaze::testing {
namespace {

using platform::headless::HeadlessBackend;

bool IsWhite(TRGB32 p) { return p.R == 255 && p.G == 255 && p.B == 255; }
bool IsBlack(TRGB32 p) { return p.R == 0 && p.G == 0 && p.B == 0; }

// Where a line of `characters` cells of 6 x 13 pixels starts.
struct Line {
  int x, y, characters;
};

// Every pixel white or black, black only inside the lines' cells, and each line's ink reaching
// its first and last cell.
void ExpectLines(const Bitmap32& frame, const std::vector<Line>& lines, const char* when) {
  for (int y = 0; y < frame.Height(); ++y) {
    for (int x = 0; x < frame.Width(); ++x) {
      const TRGB32 p = frame.Row(y)[x];
      ASSERT_TRUE(IsWhite(p) || IsBlack(p)) << when << ": " << x << "," << y;
      const bool in_a_line = std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
        return x >= l.x && x < l.x + 6 * l.characters && y >= l.y && y < l.y + 13;
      });
      ASSERT_TRUE(in_a_line || IsWhite(p)) << when << ": ink outside the lines at " << x << "," << y;
    }
  }
  for (const Line& l : lines) {
    int first = frame.Width(), last = -1;
    for (int y = l.y; y < l.y + 13; ++y)
      for (int x = l.x; x < l.x + 6 * l.characters; ++x)
        if (IsBlack(frame.Row(y)[x])) first = std::min(first, x), last = std::max(last, x);
    EXPECT_LT(first, l.x + 6) << when << ": the line at " << l.y << " does not start at " << l.x;
    EXPECT_GE(last, l.x + 6 * (l.characters - 1)) << when << ": the line at " << l.y << " ends early";
  }
}

TEST(ErrorScreen, ShowsTheReasonCentredAndFollowsTheDisplayUntilAskedToEnd) {
  HeadlessBackend& desktop = FreshBackend();
  desktop.display = {320, 240};
  const std::string reason = "Cannot load picture \"/p/no such.bmp\": No such file or directory";
  Bitmap32 before, after;
  desktop.AtPump(5, [&](HeadlessBackend& d) {
    before = d.Windows().at(0).frame;
    d.ResizeDisplay({200, 300});
  });
  desktop.AtPump(10, [&](HeadlessBackend& d) {
    after = d.Windows().at(0).frame;
    d.RequestClose();
  });
  EXPECT_EQ(error_screen::ShowUntilEnded(reason), 0);

  ASSERT_EQ(desktop.Windows().size(), 1u);
  const HeadlessBackend::Window& window = desktop.Windows()[0];
  EXPECT_TRUE(window.borderless);
  EXPECT_TRUE(window.maximized);
  EXPECT_TRUE(window.released) << "the window stays after the end";
  // 304 pixels inside the margins: 50 characters a line; the two lines (26 pixels) centred in
  // the 224 inside them.
  ASSERT_EQ(before.Width(), 320);
  ASSERT_EQ(before.Height(), 240);
  ExpectLines(before, {{10, 107, 50}, {124, 120, 12}}, "320 x 240");
  // 184 pixels: 30 characters; three lines in 284.
  ASSERT_EQ(after.Width(), 200);
  ASSERT_EQ(after.Height(), 300);
  ExpectLines(after, {{22, 130, 26}, {22, 143, 26}, {73, 156, 9}}, "200 x 300");
  EXPECT_TRUE(desktop.Errors().empty());
}

// The application's last error, as main hands it over after the saver's run failed: shown
// although the screen starts a run of its own, which ends with status 0.
TEST(ErrorScreen, ShowsTheLastErrorOfTheFailedRunAndEndsWithStatusZero) {
  HeadlessBackend& desktop = FreshBackend();
  desktop.display = {320, 240};
  toolkit::Application->Initialize({});
  toolkit::Application->ReportError("gone");
  ASSERT_EQ(toolkit::Application->ExitCode, 1);
  Bitmap32 shown;
  desktop.AtPump(3, [&](HeadlessBackend& d) {
    shown = d.Windows().at(0).frame;
    d.RequestClose();
  });
  EXPECT_EQ(error_screen::ShowUntilEnded(toolkit::Application->LastError()), 0);
  // (304 - 24) / 2 + 8 across, (224 - 13) / 2 + 8 down.
  ExpectLines(shown, {{148, 113, 4}}, "the last error");
  EXPECT_EQ(desktop.Errors(), std::vector<std::string>{"gone"});
}

}  // namespace
}  // namespace vorlendaze::testing
