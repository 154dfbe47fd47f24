/*
 * Fills the display with one centred label that carries a reason, and keeps it there while the
 * application's event loop runs. The form is built from a textual design whose label and handlers
 * are bound by name through Class(). ShowUntilEnded() creates it, sets the caption and returns the
 * exit code once Run() comes back.
 */
#include "programs/linux/error_screen.h"

#include <algorithm>
#include <utility>

namespace vorlendaze::error_screen {
namespace {

using namespace toolkit;

// Room between the text and the window's edges.
constexpr std::int32_t kMargin = 8;

// The names Message, FormCreate and FormResize must match the strings published in Class().
constexpr const char* kDesign = R"(object ErrorScreen: TErrorScreen
  BorderStyle = bsNone
  WindowState = wsMaximized
  Color = clWhite
  Caption = 'Vorlendaze'
  OnCreate = FormCreate
  OnResize = FormResize
  object Message: TLabel
    Alignment = taCenter
    Layout = tlCenter
    WordWrap = True
    Transparent = True
  end
end
)";

}  // namespace

const TFormClass& TErrorScreen::Class() {
  static const TFormClass form_class{"TErrorScreen",
                                     kDesign,
                                     {},
                                     {PublishField("Message", &TErrorScreen::Message)},
                                     {PublishMethod("FormCreate", &TErrorScreen::FormCreate),
                                      PublishMethod("FormResize", &TErrorScreen::FormResize)}};
  return form_class;
}

void TErrorScreen::FormCreate(TObject*) { SetBounds(0, 0, Screen->Width(), Screen->Height()); }

void TErrorScreen::FormResize(TObject*) {
  // The field starts as null, so a resize that comes before the label is bound has nothing to lay
  // out.
  if (Message == nullptr) return;
  // A client area 800 wide gives a label 784 wide; below 16 the difference would be negative, so
  // it stops at 0.
  Message->SetBounds(kMargin, kMargin, std::max(ClientWidth() - 2 * kMargin, 0),
                     std::max(ClientHeight() - 2 * kMargin, 0));
}

int ShowUntilEnded(std::string reason) {
  Application->Initialize({});
  TErrorScreen* screen = nullptr;
  Application->CreateForm(screen);
  if (screen != nullptr) screen->Message->SetCaption(std::move(reason));
  Application->Run();
  return Application->ExitCode;
}

}  // namespace vorlendaze::error_screen
