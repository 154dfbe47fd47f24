// A fresh headless desktop handed to the application and a fresh run for each test; the forms
// a test made are freed at its end.
#pragma once

#include <gtest/gtest.h>

#include "toolkit/vcl.h"
#include "platform/headless/headless_backend.h"
#include "tests/support/fresh_backend.h"

namespace vorlendaze::testing {

// The colours the tests paint with, and pixels compared by their R, G and B.
inline constexpr TRGB32 kWhite{255, 255, 255, 0};
inline constexpr TRGB32 kBlack{0, 0, 0, 0};
inline constexpr TRGB32 kRed{0, 0, 255, 0};
inline constexpr TRGB32 kBlue{255, 0, 0, 0};
inline bool Same(TRGB32 a, TRGB32 b) { return a.R == b.R && a.G == b.G && a.B == b.B; }

class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() { toolkit::Application->Initialize({}); }
  ~ToolkitTest() override {
    toolkit::Application->Terminate();
    toolkit::Application->Run();  // returns at once, freeing the forms
  }

  // Owned by the application; a test that hands over another leaves this one behind.
  platform::headless::HeadlessBackend& desktop = FreshBackend();
};

}  // namespace vorlendaze::testing
