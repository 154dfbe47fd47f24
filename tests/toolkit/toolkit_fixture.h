// A headless desktop installed as the backend and a fresh application for each test; the
// forms a test made are freed before the desktop goes.
#pragma once

#include <gtest/gtest.h>

#include "platform/core/vcl.h"
#include "platform/headless/headless_desktop.h"

namespace vorlendaze::testing {

class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() {
    platform::SetBackend(&desktop);
    desktop.arguments = std::vector<std::string>{};
    toolkit::Application->Initialize(0, nullptr);
  }
  ~ToolkitTest() override {
    toolkit::Application->Terminate();
    toolkit::Application->Run();  // returns at once, freeing the forms
    platform::SetBackend(nullptr);
  }

  platform::headless::HeadlessDesktop desktop;
};

}  // namespace vorlendaze::testing
