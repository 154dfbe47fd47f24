#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_factory.h"
#include "platform/win32/win32_text.h"

namespace vorlendaze::platform::win32 {
namespace {

TEST(Win32Program, ProgramPathIsTheRunningExecutable) {
  Win32Backend backend;
  const std::filesystem::path path = backend.ProgramPath();
  EXPECT_TRUE(path.is_absolute()) << path;
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  EXPECT_EQ(path.filename(), std::filesystem::path(L"win32_backend_tests.exe"));
}

// What main hands the saver: the wide command line's arguments after the program's name (CTest
// runs each test with its --gtest_filter).
TEST(Win32Program, CommandLineArgumentsAreThoseAfterTheProgramsName) {
  const std::vector<std::string> arguments = CommandLineArguments();
  EXPECT_EQ(arguments, ArgumentsOfCommandLine(GetCommandLineW()));
  ASSERT_FALSE(arguments.empty());
  EXPECT_EQ(arguments.front().find("win32_backend_tests"), std::string::npos) << arguments.front();
}

// The message box of ReportError, as the user sees it, found and dismissed from a second
// thread while the first waits in it.
TEST(Win32Program, ReportErrorShowsAMessageBoxTitledVorlendaze) {
  Win32Backend backend;
  std::wstring text_seen;
  std::atomic<bool> found{false};
  std::thread watcher([&] {
    for (int i = 0; i < 200 && !found; ++i) {
      if (const HWND box = FindWindowW(L"#32770", L"Vorlendaze")) {
        wchar_t text[256] = {};
        GetDlgItemTextW(box, 0xFFFF, text, 256);  // the static control holding the message
        text_seen = text;
        found = true;
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  backend.ReportError("Screensaver.bmp: kaputt \xE2\x82\xAC \xCE\xA9");
  watcher.join();
  ASSERT_TRUE(found);
  EXPECT_EQ(text_seen, L"Screensaver.bmp: kaputt \u20AC \u03A9");
}

}  // namespace
}  // namespace vorlendaze::platform::win32
