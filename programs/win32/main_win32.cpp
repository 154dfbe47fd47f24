// The Windows program: the saver on the Win32 desktop, with the wide command line's arguments.
#include <string>
#include <vector>

#include "platform/win32/win32_factory.h"
#include "saver/Vorlendaze.h"
#include "toolkit/application.h"

int main() {
  const std::vector<std::string> arguments = vorlendaze::platform::win32::CommandLineArguments();
  // Before anything is hidden or shown: a second show leaves the first alone and ends at
  // once. Previews, the one mode "/p" chooses, are not limited.
  const bool preview = !arguments.empty() && arguments.front() == "/p";
  if (!preview && !vorlendaze::platform::win32::TakeShowModeLock()) return 0;
  vorlendaze::toolkit::Application->UseBackend(vorlendaze::platform::win32::MakeWin32Backend());
  return vorlendaze::RunVorlendaze(arguments);
}
