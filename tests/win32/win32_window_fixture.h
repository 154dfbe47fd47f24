// A fixture with a live Win32 backend and the shared event recorder.
#pragma once

#include <gtest/gtest.h>

#include "platform/win32/win32_backend.h"
#include "tests/support/recording_events.h"

namespace vorlendaze::platform::win32 {

using platform::testing::RecordingEvents;

class Win32WindowTest : public ::testing::Test {
 protected:
  // A white borderless window over the primary display, shown and with its first events
  // (the activation) already taken.
  WindowId ShowMainWindow() {
    const WindowId window = MakeWindow();
    backend.ShowWindow(window, true);
    Settle();
    return window;
  }
  // A 640 × 480 window at the screen's top-left corner, not yet shown.
  WindowId MakeWindow() {
    WindowParams params;
    params.bounds = Rect{0, 0, 640, 480};
    params.caption = "Form6";
    params.events = &events;
    return backend.CreateWindow(params);
  }

  // Pumps until the desktop has nothing more to say.
  void Settle() {
    for (int i = 0; i < 10; ++i) backend.PumpEvents(backend.NowMs() + 20);
  }

  HWND Hwnd(WindowId window) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(backend.HandleOf(window)));
  }

  Win32Backend backend;
  RecordingEvents events;
};

}  // namespace vorlendaze::platform::win32
