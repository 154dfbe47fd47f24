// A WindowEvents that writes down what it heard, and a fixture with a live Win32 backend.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/win32_backend.h"

namespace vorlendaze::platform::win32 {

class RecordingEvents : public WindowEvents {
 public:
  void Activated() override { heard.push_back("activated"); }
  void KeyDown(KeyCode key) override { heard.push_back("key " + std::to_string(key)); }
  void PointerEntered(RegionId region) override {
    heard.push_back("entered " + std::to_string(region));
  }
  void PointerLeft(RegionId region) override { heard.push_back("left " + std::to_string(region)); }
  void CloseRequested() override { heard.push_back("close"); }

  std::vector<std::string> heard;
};

class Win32WindowTest : public ::testing::Test {
 protected:
  // A white borderless window over the primary display, shown and with its first events
  // (the activation) already taken.
  WindowId ShowMainWindow() {
    WindowParams params;
    params.bounds = Rect{0, 0, 640, 480};
    params.caption = "Form6";
    params.events = &events;
    const WindowId window = backend.CreateWindow(params);
    backend.ShowWindow(window, true);
    Settle();
    return window;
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
