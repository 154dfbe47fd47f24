// Runs the whole saver in-process on a headless desktop: 1920 x 1080 display, a taskbar, the
// program in a folder of its own with a Screensaver.bmp beside it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_desktop.h"
#include "saver/Unit6.h"
#include "saver/Vorlendaze.h"
#include "tests/toolkit/fresh_desktop.h"
#include "tests/toolkit/test_files.h"

namespace vorlendaze::testing {

class SaverRun : public ::testing::Test {
 protected:
  SaverRun() {
    desktop.program_path = program_path;
    desktop.MovePointer({700, 400});
  }

  std::filesystem::path PictureFile() const { return folder.Path() / "Screensaver.bmp"; }
  void WritePicture(const Bitmap32& picture) { WriteBmp24(PictureFile(), picture); }

  // Runs the program with these arguments; the exit status.
  int Run(std::vector<std::string> arguments) {
    desktop.arguments = std::move(arguments);
    return RunVorlendaze(0, nullptr);
  }

  const platform::headless::HeadlessDesktop::Window& MainWindow() const { return desktop.Windows().at(0); }

  TempFolder folder;
  const std::filesystem::path program_path = folder.Path() / "vorlendaze";
  // Owned by the application; a test that hands over another leaves this one behind.
  platform::headless::HeadlessDesktop& desktop = FreshDesktop();
};

}  // namespace vorlendaze::testing
