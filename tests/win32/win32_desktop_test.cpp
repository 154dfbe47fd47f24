#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>

#include "platform/win32/win32_backend.h"

namespace vorlendaze::platform::win32 {
namespace {

HWND Taskbar() { return FindWindowW(L"Shell_TrayWnd", nullptr); }

// A desktop that has just started may not have made its taskbar yet.
HWND WaitForTaskbar() {
  for (int i = 0; i < 100 && Taskbar() == nullptr; ++i) Sleep(100);
  return Taskbar();
}

// The desktop these tests run on has a taskbar (Wine's virtual desktop with its shell).
class Win32Taskbar : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(WaitForTaskbar(), nullptr) << "no Shell_TrayWnd on this desktop";
    ShowWindow(Taskbar(), SW_SHOW);
  }
  void TearDown() override { ShowWindow(Taskbar(), SW_SHOW); }
};

TEST_F(Win32Taskbar, HidesAndShowsTheShellTrayWindow) {
  Win32Backend backend;
  const TaskbarId taskbar = backend.FindTaskbar();
  ASSERT_EQ(reinterpret_cast<HWND>(taskbar), Taskbar());
  backend.ShowTaskbar(taskbar, false);
  EXPECT_FALSE(IsWindowVisible(Taskbar()));
  backend.ShowTaskbar(taskbar, true);
  EXPECT_TRUE(IsWindowVisible(Taskbar()));
}

TEST_F(Win32Taskbar, ABackendEndingWithTheTaskbarHiddenShowsItAgain) {
  {
    Win32Backend backend;
    backend.ShowTaskbar(backend.FindTaskbar(), false);
    ASSERT_FALSE(IsWindowVisible(Taskbar()));
  }
  EXPECT_TRUE(IsWindowVisible(Taskbar()));
}

TEST_F(Win32Taskbar, ATaskbarShownAgainIsNotTouchedAtTheEnd) {
  {
    Win32Backend backend;
    const TaskbarId taskbar = backend.FindTaskbar();
    backend.ShowTaskbar(taskbar, false);
    backend.ShowTaskbar(taskbar, true);
    ShowWindow(Taskbar(), SW_HIDE);  // someone else's decision now
  }
  EXPECT_FALSE(IsWindowVisible(Taskbar()));
}

// Windows' taskbar on another monitor, as a window of its class (Wine's shell makes none).
HWND MakeOtherMonitorsTaskbar() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"Shell_SecondaryTrayWnd";
  RegisterClassExW(&window_class);
  return CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_SecondaryTrayWnd", L"", WS_POPUP | WS_VISIBLE,
                         0, 700, 300, 40, nullptr, nullptr, window_class.hInstance, nullptr);
}

// The other monitors' taskbars are hidden with the main one and come back with it, also when
// the backend ends with them hidden; one hidden by someone else before stays hidden.
TEST_F(Win32Taskbar, TheOtherMonitorsTaskbarsGoAndComeWithTheMainOne) {
  const HWND other = MakeOtherMonitorsTaskbar();
  const HWND hidden_before = MakeOtherMonitorsTaskbar();
  ASSERT_NE(other, nullptr);
  ShowWindow(hidden_before, SW_HIDE);
  for (const bool shown_by_backend_end : {false, true}) {
    {
      Win32Backend backend;
      const TaskbarId taskbar = backend.FindTaskbar();
      backend.ShowTaskbar(taskbar, false);
      EXPECT_FALSE(IsWindowVisible(other)) << shown_by_backend_end;
      if (!shown_by_backend_end) backend.ShowTaskbar(taskbar, true);
    }
    EXPECT_TRUE(IsWindowVisible(other)) << shown_by_backend_end;
    EXPECT_TRUE(IsWindowVisible(Taskbar())) << shown_by_backend_end;
    EXPECT_FALSE(IsWindowVisible(hidden_before)) << shown_by_backend_end;
  }
  DestroyWindow(other);
  DestroyWindow(hidden_before);
}

// The program dying with the taskbar hidden, by a crash, an uncaught exception or killed with
// no code of its own run (its watcher then shows it), in a child process; the taskbar is back
// soon after it is gone.
TEST_F(Win32Taskbar, DyingWithTheTaskbarHiddenShowsItAgain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Way {
    const char* name;
    void (*die)();
  };
  const Way ways[] = {
      {"crash", [] { RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr); }},
      {"uncaught exception", [] { std::terminate(); }},
      {"TerminateProcess", [] { TerminateProcess(GetCurrentProcess(), 3); }},
  };
  for (const Way& way : ways) {
    EXPECT_EXIT(
        {
          Win32Backend backend;
          backend.ShowTaskbar(backend.FindTaskbar(), false);
          if (IsWindowVisible(Taskbar())) std::exit(0);
          way.die();
        },
        [](int status) { return status != 0; }, "")
        << way.name;
    for (int i = 0; i < 50 && !IsWindowVisible(Taskbar()); ++i) Sleep(100);
    EXPECT_TRUE(IsWindowVisible(Taskbar())) << way.name;
    ShowWindow(Taskbar(), SW_SHOW);
  }
}

TEST(Win32Desktop, CursorPosIsWherePointerIs) {
  Win32Backend backend;
  ASSERT_TRUE(SetCursorPos(123, 77));
  EXPECT_EQ(backend.CursorPos(), (Point{123, 77}));
}

TEST(Win32Desktop, HostRectangleOfAWindowAndOfHandlesThatAreNone) {
  Win32Backend backend;
  const HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 40, 50, 152,
                                    112, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(backend.GetWindowRect(reinterpret_cast<std::uintptr_t>(host)),
            (Rect{40, 50, 192, 162}));
  for (const NativeHandle none : {NativeHandle{0}, NativeHandle{12345678},
                                  NativeHandle{0xFFFFFFFFFFFFFFFFull}}) {
    EXPECT_EQ(backend.GetWindowRect(none), std::nullopt) << none;
  }
  DestroyWindow(host);
  EXPECT_EQ(backend.GetWindowRect(reinterpret_cast<std::uintptr_t>(host)), std::nullopt);
}

}  // namespace
}  // namespace vorlendaze::platform::win32
