// What a host's window shows when the saver cannot run in it (a picture that cannot be shown):
// the reason, black on white, in the middle, until the host ends the program. A host shows a
// mode that ends with an error as crashed, and its log goes unread.
#pragma once

#include <string>

#include "toolkit/vcl.h"

namespace vorlendaze::error_screen {

// Covers the application's display (in a host's window, that window), its text wrapped at
// spaces into centred lines, laid out again when the display changes size.
class TErrorScreen : public toolkit::TForm {
 public:
  toolkit::TLabel* Message = nullptr;

  void FormCreate(toolkit::TObject* Sender);
  void FormResize(toolkit::TObject* Sender);

  static const toolkit::TFormClass& Class();
};

// Shows `reason` on the application's backend and runs the application's event loop until the
// program is ended: a close request, the host's window destroyed, a termination signal. The
// exit status: 0, unless something else goes wrong meanwhile.
int ShowUntilEnded(std::string reason);

}  // namespace vorlendaze::error_screen
