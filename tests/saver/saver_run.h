// Runs the whole saver in-process on a headless desktop: 1920 x 1080 display, a taskbar, the
// program in a folder of its own with a Screensaver.bmp beside it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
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
  using Desktop = platform::headless::HeadlessDesktop;
  using DesktopSetUp = std::function<void(Desktop&)>;

  SaverRun() { Prepare(desktop); }

  std::filesystem::path PictureFile() const { return folder.Path() / "Screensaver.bmp"; }
  void WritePicture(const Bitmap32& picture) { WriteBmp24(PictureFile(), picture); }

  // Runs the program with these arguments on the fixture's desktop; the exit status.
  int Run(std::vector<std::string> arguments) {
    desktop.arguments = std::move(arguments);
    return RunVorlendaze(0, nullptr);
  }

  // One row of a scenario table: the program run with these arguments on a new desktop,
  // made like the fixture's and then prepared by set_up. The exit status, and that desktop
  // to look at (the application owns it until the next row's).
  struct Outcome {
    int status;
    Desktop& desktop;
  };
  Outcome RunSaver(std::vector<std::string> arguments, const DesktopSetUp& set_up) {
    Desktop& fresh = FreshDesktop();
    Prepare(fresh);
    set_up(fresh);
    fresh.arguments = std::move(arguments);
    return {RunVorlendaze(0, nullptr), fresh};
  }

  const Desktop::Window& MainWindow() const { return desktop.Windows().at(0); }

  TempFolder folder;
  const std::filesystem::path program_path = folder.Path() / "vorlendaze";
  // Owned by the application; a RunSaver row hands over another and leaves this one behind.
  Desktop& desktop = FreshDesktop();

 private:
  // The program in the test's folder, the pointer at (700, 400).
  void Prepare(Desktop& d) const {
    d.program_path = program_path;
    d.MovePointer({700, 400});
  }
};

}  // namespace vorlendaze::testing
