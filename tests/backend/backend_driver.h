// What the backend promises suite needs from a desktop besides the backend itself: acting as
// the user and the other programs would, and looking at what the screen shows. Each backend's
// test program links one implementation (headless, X11, Win32) and MakeBackendDriver.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/backend.h"

namespace vorlendaze::platform::testing {

class BackendDriver {
 public:
  virtual ~BackendDriver() = default;
  // The backend under test, on a desktop with a taskbar.
  virtual platform::Backend& Backend() = 0;
  // The user moves the pointer to this screen position.
  virtual void MovePointer(Point screen) = 0;
  // The user types one key (down and up) into the focused window.
  virtual void PressKey() = 0;
  // Another program's window, shown at this screen rectangle; it stays the driver's.
  virtual NativeHandle MakeHost(const Rect& screen) = 0;
  virtual void ShowHost(NativeHandle host, bool visible) = 0;
  virtual void DestroyHost(NativeHandle host) = 0;
  // Whether the desktop shows its taskbar now.
  virtual bool TaskbarOnScreen() = 0;
  // The colour on screen at this position, 0xRRGGBB.
  virtual std::uint32_t ScreenPixel(Point screen) = 0;
};

std::unique_ptr<BackendDriver> MakeBackendDriver();

}  // namespace vorlendaze::platform::testing
