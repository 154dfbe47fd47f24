// The program: the application object, the one saver window, the event loop.
#include "saver/Vorlendaze.h"

#include <utility>

#include "saver/Unit6.h"

namespace vorlendaze {

using toolkit::Application;

int RunVorlendaze(std::vector<std::string> arguments) {
  InitializeUnit6();
  Application->Initialize(std::move(arguments));
  Application->MainFormOnTaskBar = true;
  Application->CreateForm(Form6);
  Application->Run();
  return Application->ExitCode;
}

}  // namespace vorlendaze
