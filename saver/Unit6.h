// The saver window: show mode covers the display and cycles the picture's hues; preview mode
// embeds itself in the host's window with the built-in picture. Three triggers close it.
#pragma once

#include "toolkit/vcl.h"

namespace vorlendaze {

class TForm6 : public toolkit::TForm {
 public:
  toolkit::TImage* Image1 = nullptr;
  toolkit::TImage* Image2 = nullptr;
  toolkit::TTimer* Timer1 = nullptr;
  toolkit::TLabel* Label1 = nullptr;

  void Proggy();
  void FormActivate(toolkit::TObject* Sender);
  void FormCreate(toolkit::TObject* Sender);
  void FormKeyDown(toolkit::TObject* Sender, toolkit::TKeyCode& Key, toolkit::TShiftState Shift);
  void Label1MouseLeave(toolkit::TObject* Sender);
  void Timer1Timer(toolkit::TObject* Sender);
  void FormClose(toolkit::TObject* Sender, toolkit::TCloseAction& Action);

  // The design description and what it may name: the components, the handlers, the picture.
  static const toolkit::TFormClass& Class();
};

extern TForm6* Form6;
extern bool BeendenX;
extern bool Schliessbar;

// The unit's state as at program start (Form6 none, both flags false), for each run.
void InitializeUnit6();

}  // namespace vorlendaze
