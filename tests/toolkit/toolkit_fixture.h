// A fresh headless desktop handed to the application and a fresh run for each test; the forms
// a test made are freed at its end.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/vcl.h"
#include "platform/headless/headless_desktop.h"
#include "tests/toolkit/fresh_desktop.h"

namespace vorlendaze::testing {

class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() {
    desktop.arguments = std::vector<std::string>{};
    toolkit::Application->Initialize(0, nullptr);
  }
  ~ToolkitTest() override {
    toolkit::Application->Terminate();
    toolkit::Application->Run();  // returns at once, freeing the forms
  }

  // Owned by the application; a test that hands over another leaves this one behind.
  platform::headless::HeadlessDesktop& desktop = FreshDesktop();
};

}  // namespace vorlendaze::testing
