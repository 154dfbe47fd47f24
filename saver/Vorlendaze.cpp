// The program: the application object, the one saver window, the event loop.
#include "saver/Vorlendaze.h"

#include "saver/Unit6.h"

namespace vorlendaze {

using toolkit::Application;

int RunVorlendaze(int argc, char** argv) {
  InitializeUnit6();
  Application->Initialize(argc, argv);
  Application->MainFormOnTaskBar = true;
  Application->CreateForm(Form6);
  Application->Run();
  return Application->ExitCode;
}

}  // namespace vorlendaze
