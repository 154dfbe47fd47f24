/*
 * Checks that the backend's pump sleeps until its deadline when nothing is pending and returns
 * early when a message arrives. Both tests run on the fixture's shown window, whose activation has
 * already been taken.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/win32/win32_window_fixture.h"

namespace vorlendaze::platform::win32 {
namespace {

TEST_F(Win32WindowTest, PumpEventsWithNothingPendingWaitsUntilTheDeadline) {
  ShowMainWindow();
  const std::uint64_t deadline = backend.NowMs() + 200;
  backend.PumpEvents(deadline);
  EXPECT_GE(backend.NowMs(), deadline);
  backend.PumpEvents(std::nullopt);  // no deadline: returns with nothing to do
}

TEST_F(Win32WindowTest, PumpEventsWakesForAnEventBeforeTheDeadline) {
  const WindowId window = ShowMainWindow();
  events.Clear();
  const HWND hwnd = Hwnd(window);
  std::thread typist([hwnd] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PostMessageW(hwnd, WM_KEYDOWN, 'K', 0);
  });
  // The key is posted from a second thread after about 100 ms, so returning inside these 60
  // seconds proves the message woke the pump.
  const std::uint64_t deadline = backend.NowMs() + 60'000;
  backend.PumpEvents(deadline);
  typist.join();
  EXPECT_EQ(events.heard, std::vector<std::string>{"key 75"});
  EXPECT_LT(backend.NowMs(), deadline);
}

}  // namespace
}  // namespace vorlendaze::platform::win32
