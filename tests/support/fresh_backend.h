// A new headless desktop handed to the application, which owns it from then on: until the
// next one is handed over, or to the end of the test program. The reference lets the test set
// the desktop up and look at what the program did to it.
#pragma once

#include <memory>

#include "toolkit/application.h"
#include "platform/headless/headless_backend.h"

namespace vorlendaze::testing {

inline platform::headless::HeadlessBackend& FreshBackend() {
  auto desktop = std::make_unique<platform::headless::HeadlessBackend>();
  platform::headless::HeadlessBackend& handed_over = *desktop;
  toolkit::Application->UseBackend(std::move(desktop));
  return handed_over;
}

}  // namespace vorlendaze::testing
