// What the backend tests share: a second X connection of their own (the "desktop" they watch
// the backend from and act on), the shared recorder of window events, and waiting with the backend's
// event loop running.
#pragma once

// GoogleTest first: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/x11/x11_backend.h"
#include "tests/support/recording_events.h"

namespace vorlendaze::platform::x11::testing {

using RecordedEvents = platform::testing::RecordingEvents;

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new connection for an X11Backend to take over; fails the test when there is none.
  static Display* Connect();
  // Runs the backend's event loop until `done` holds, at most `timeout_ms`.
  bool PumpUntil(X11Backend& backend, const std::function<bool()>& done, int timeout_ms = 3000);
  // Runs it for a while, for checking that something does not happen.
  void PumpFor(X11Backend& backend, int ms);

  // A plain top-level window of the test's own connection.
  Window MakeWindow(int x, int y, int width, int height, bool mapped);
  // A panel-like window: _NET_WM_WINDOW_TYPE = DOCK, optionally inside a frame window.
  Window MakeDock(bool mapped, bool framed = false);
  int MapState(Window window);  // IsUnmapped, IsUnviewable, IsViewable; -1 when gone
  bool WaitForMapState(Window window, int state, int timeout_ms = 3000);
  void WarpPointer(int root_x, int root_y);
  // The colour of one pixel of the root window, as 0xRRGGBB.
  unsigned long RootPixel(int x, int y);

  Display* desktop_ = nullptr;
};

}  // namespace vorlendaze::platform::x11::testing
