// The Windows program: the saver on the Win32 desktop, with the wide command line's arguments.
#include "platform/win32/win32_factory.h"
#include "saver/Vorlendaze.h"
#include "toolkit/application.h"

int main() {
  vorlendaze::toolkit::Application->UseBackend(vorlendaze::platform::win32::MakeWin32Backend());
  return vorlendaze::RunVorlendaze(vorlendaze::platform::win32::CommandLineArguments());
}
