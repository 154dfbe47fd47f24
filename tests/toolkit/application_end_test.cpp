// The application owns its backend to the program's end, and the backend puts back what it hid:
// a taskbar hidden through the toolkit comes back when another backend is handed over, at
// exit(), and when an exception nobody catches ends the program. The last two end a child
// process; the backend reports each showing of the taskbar on stderr, which is all that
// outlives the child.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "platform/headless/headless_backend.h"
#include "toolkit/vcl.h"

namespace vorlendaze::testing {
namespace {

using namespace toolkit;
using platform::headless::HeadlessBackend;

// A headless backend whose taskbar, once hidden through the toolkit, says when it is shown.
HeadlessBackend& HideTaskbarOnNewBackend() {
  auto backend = std::make_unique<HeadlessBackend>();
  HeadlessBackend& handed_over = *backend;
  Application->UseBackend(std::move(backend));
  Application->Initialize({});
  EXPECT_TRUE(ShowWindow(FindWindowW(L"Shell_TrayWnd", nullptr), SW_HIDE));
  EXPECT_FALSE(handed_over.TaskbarVisible());
  handed_over.on_taskbar_shown = [] {
    std::fputs("taskbar shown again\n", stderr);
    std::fflush(stderr);
  };
  return handed_over;
}

TEST(ApplicationEnd, HandingOverAnotherBackendShowsTheTaskbarHiddenOnTheOneBefore) {
  int shown = 0;
  HideTaskbarOnNewBackend().on_taskbar_shown = [&shown] { ++shown; };
  Application->UseBackend(std::make_unique<HeadlessBackend>());
  EXPECT_EQ(shown, 1);
}

[[noreturn]] void ThrowNobodyCatches() { throw std::runtime_error("nobody catches this"); }
// An exception that leaves a function which promised to throw none ends in std::terminate,
// unwinding nothing on the way.
void EndByUncaughtException() noexcept { ThrowNobodyCatches(); }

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
      {"uncaught exception", [] { EndByUncaughtException(); }, [](int status) { return status != 0; }},
  };
  for (const Way& way : ways) {
    EXPECT_EXIT(
        {
          HideTaskbarOnNewBackend();
          way.end();
        },
        way.status_is, "taskbar shown again")
        << way.name;
  }
}

}  // namespace
}  // namespace vorlendaze::testing
