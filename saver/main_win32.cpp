// The Windows program: the saver on the Win32 desktop.
#include "platform/core/application.h"
#include "platform/win32/win32_factory.h"
#include "saver/Vorlendaze.h"

int main(int argc, char** argv) {
  vorlendaze::toolkit::Application->UseDesktop(vorlendaze::platform::win32::MakeWin32Backend());
  return vorlendaze::RunVorlendaze(argc, argv);
}
