// The application owns its desktop to the program's end: a taskbar hidden through the toolkit
// comes back when another desktop is handed over, at exit(), and when an exception nobody
// catches ends the program. The last two end a child process; the desktop reports each
// showing of the taskbar on stderr, which is all that outlives the child.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "platform/core/vcl.h"
#include "platform/headless/headless_desktop.h"

namespace vorlendaze::testing {
namespace {

using namespace toolkit;

class ReportingDesktop : public platform::headless::HeadlessDesktop {
 public:
  explicit ReportingDesktop(int& shown) : shown_(shown) { arguments = std::vector<std::string>{}; }
  void ShowTaskbar(platform::TaskbarId taskbar, bool visible) override {
    HeadlessDesktop::ShowTaskbar(taskbar, visible);
    if (!visible) return;
    ++shown_;
    std::fputs("taskbar shown again\n", stderr);
    std::fflush(stderr);
  }

 private:
  int& shown_;
};

void HideTaskbarOn(std::unique_ptr<ReportingDesktop> desktop) {
  Application->UseDesktop(std::move(desktop));
  Application->Initialize(0, nullptr);
  ASSERT_TRUE(ShowWindow(FindWindowW(L"Shell_TrayWnd", nullptr), SW_HIDE));
}

TEST(ApplicationEnd, HandingOverAnotherDesktopShowsTheTaskbarHiddenOnTheOneBefore) {
  int shown_on_first = 0, shown_on_second = 0;
  HideTaskbarOn(std::make_unique<ReportingDesktop>(shown_on_first));
  ASSERT_EQ(shown_on_first, 0);
  auto second = std::make_unique<ReportingDesktop>(shown_on_second);
  const ReportingDesktop& now = *second;
  Application->UseDesktop(std::move(second));
  EXPECT_EQ(shown_on_first, 1);
  EXPECT_EQ(shown_on_second, 0);
  EXPECT_TRUE(now.TaskbarVisible());
}

TEST(ApplicationEnd, ExitAndAnUncaughtExceptionShowTheHiddenTaskbarAgain) {
  // A fresh program for each way out, unless the run asks otherwise (under an emulator
  // without binfmt_misc the program cannot run itself again, so it only forks).
  if (std::getenv("GTEST_DEATH_TEST_STYLE") == nullptr) GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Way {
    const char* name;
    void (*end)();
    bool (*status_is)(int);
  };
  const Way ways[] = {
      {"exit()", [] { std::exit(0); }, [](int status) { return ::testing::ExitedWithCode(0)(status); }},
      {"uncaught exception", [] { std::terminate(); }, [](int status) { return status != 0; }},
  };
  for (const Way& way : ways) {
    EXPECT_EXIT(
        {
          static int shown = 0;
          HideTaskbarOn(std::make_unique<ReportingDesktop>(shown));
          way.end();
        },
        way.status_is, "taskbar shown again")
        << way.name;
  }
}

}  // namespace
}  // namespace vorlendaze::testing
