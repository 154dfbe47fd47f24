// The Linux program: the saver on the X11 desktop.
#include "platform/core/application.h"
#include "platform/x11/x11_factory.h"
#include "saver/Vorlendaze.h"

int main(int argc, char** argv) {
  vorlendaze::toolkit::Application->UseDesktop(vorlendaze::platform::x11::MakeX11Backend(argc, argv));
  return vorlendaze::RunVorlendaze(argc, argv);
}
