// Runs the whole saver in-process on a headless desktop: 1920 x 1080 display, a taskbar, the
// program in a folder of its own with a Screensaver.bmp beside it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "saver/Unit6.h"
#include "saver/Vorlendaze.h"
#include "tests/support/fresh_backend.h"
#include "engine/hue_cycle.h"
#include "tests/support/pixels.h"
#include "tests/support/test_files.h"

namespace vorlendaze::testing {

class SaverRun : public ::testing::Test {
 protected:
  using Desktop = platform::headless::HeadlessBackend;
  using DesktopSetUp = std::function<void(Desktop&)>;

  SaverRun() { Prepare(desktop); }

  std::filesystem::path PictureFile() const { return folder.Path() / "Screensaver.bmp"; }
  void WritePicture(const Bitmap32& picture) { WriteBmp24(PictureFile(), picture); }

  // Runs the program with these arguments on the fixture's desktop; the exit status.
  int Run(std::vector<std::string> arguments) {
    return RunVorlendaze(std::move(arguments));
  }

  // One row of a scenario table: the program run with these arguments on a new desktop,
  // made like the fixture's and then prepared by set_up. The exit status, and that desktop
  // to look at (the application owns it until the next row's).
  struct Outcome {
    int status;
    Desktop& desktop;
  };
  Outcome RunSaver(std::vector<std::string> arguments, const DesktopSetUp& set_up) {
    Desktop& fresh = FreshBackend();
    Prepare(fresh);
    set_up(fresh);
    return {RunVorlendaze(std::move(arguments)), fresh};
  }

  const Desktop::Window& MainWindow() const { return desktop.Windows().at(0); }

  // The 16 x 12 test picture and its place on the 1920 x 1080 display: centred.
  static constexpr int kLeft = 952, kTop = 534;
  const Bitmap32 picture = Pattern(16, 12);

  // The picture after n passes of the loop, re-reads of an unchanged file included, computed
  // literally.
  Bitmap32 AfterPasses(int n) const {
    Bitmap32 b = picture;
    for (int pass = 1; pass <= n; ++pass) {
      if (pass % 71 == 0) b = picture;
      HuePassLiteral(b);
    }
    return b;
  }
  // The picture's area of the main window's last frame on a desktop (the fixture's by default).
  Bitmap32 ShownPicture(const Desktop& on) const {
    return Crop(on.Windows().at(0).frame, kLeft, kTop, picture.Width(), picture.Height());
  }
  Bitmap32 ShownPicture() const { return ShownPicture(desktop); }

  TempFolder folder;
  const std::filesystem::path program_path = folder.Path() / "vorlendaze";
  // Owned by the application; a RunSaver row hands over another and leaves this one behind.
  Desktop& desktop = FreshBackend();

 private:
  // The program in the test's folder, the pointer at (700, 400).
  void Prepare(Desktop& d) const {
    d.program_path = program_path;
    d.MovePointer({700, 400});
  }
};

}  // namespace vorlendaze::testing
