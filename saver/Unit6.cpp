#include "saver/Unit6.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/hue_cycle.h"

extern const unsigned char vorlendaze_Unit6_dfm[];
extern const std::size_t vorlendaze_Unit6_dfm_size;
extern const unsigned char vorlendaze_Preview_png[];
extern const std::size_t vorlendaze_Preview_png_size;

namespace vorlendaze {

using namespace toolkit;

TForm6* Form6 = nullptr;
bool BeendenX = false;
bool Schliessbar = false;

namespace {

// Value as a number by Val's rules; false when it is not one or lies outside the 64-bit range.
bool StrToInt_(const std::string& Value, std::int64_t& Result) {
  int Code = 0;
  Val(Value, Result, Code);
  return Code == 0;
}

std::string PictureFile() { return ExtractFilePath(ParamStr(0)) + "Screensaver.bmp"; }

bool PreviewMode() { return ParamStr(1) == "/p"; }

// The middle of the window's width and of the display's height; odd differences round to even.
void CentreImage1(TForm6& Form) {
  Form.Image1->SetLeft(std::int32_t(Round(Form.Width() / 2.0 - Form.Image1->Width() / 2.0)));
  Form.Image1->SetTop(std::int32_t(Round(Screen->Height() / 2.0 - Form.Image1->Height() / 2.0)));
}

}  // namespace

void InitializeUnit6() {
  Form6 = nullptr;
  BeendenX = false;
  Schliessbar = false;
}

void TForm6::Proggy() {
  PassCadence Cadence;
  HueCycle Cycle;
  do {
    if (Cadence.NextPassRereads()) {
      const std::int32_t OldWidth = Image1->Width(), OldHeight = Image1->Height();
      // A failed re-read is reported by the load; the last image stays, the window closable.
      if (!Image1->Picture()->LoadFromFile(PictureFile())) return;
      // A picture of another size is centred again, so it never lands beside or off the screen.
      if (Image1->Width() != OldWidth || Image1->Height() != OldHeight) CentreImage1(*this);
    }
    TBitmap* Bitmap = Image1->Picture()->Bitmap();
    Bitmap->SetPixelFormat(pf32bit);
    Bitmap->SetWidth(Image1->Width());
    Bitmap->SetHeight(Image1->Height());
    Cycle.Pass(Bitmap->Pixels());
    Image1->Invalidate();
    Application->ProcessMessages();
    // An outside close (signal, window manager, host gone) ends the application, not BeendenX.
  } while (!BeendenX && !Application->Terminated());
}

void TForm6::FormActivate(TObject*) {
  if (!PreviewMode()) Proggy();
}

void TForm6::FormCreate(TObject*) {
  HWND wndTaskbar;
  TPoint P;
  std::int64_t Number;
  HWND ParentWnd;
  TRect WndRect;

  Form6->SetHeight(Screen->Height());
  Form6->SetWidth(Screen->Width());

  wndTaskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (wndTaskbar != 0) ShowWindow(wndTaskbar, SW_HIDE);

  if (!Image1->Picture()->LoadFromFile(PictureFile())) {
    Close();  // the load has reported why; FormClose shows the taskbar again
    return;
  }
  CentreImage1(*this);

  SetCursor(crNone);
  BeendenX = false;

  Label1->SetWidth(30);
  Label1->SetHeight(30);
  GetCursorPos(P);
  Label1->SetTop(P.Y - 15);
  Label1->SetLeft(P.X - 15);

  Schliessbar = true;
  if (!PreviewMode()) return;

  SetCursor(1);
  Schliessbar = false;
  // A host that cannot be used ends the preview with the reason, the taskbar shown again.
  const auto PreviewFault = [this](const std::string& reason) {
    ReportError("Preview: " + reason);
    Close();
  };
  if (ParamCount() < 2) return PreviewFault("no host window handle given after \"/p\"");
  if (!StrToInt_(ParamStr(2), Number)) return PreviewFault("\"" + ParamStr(2) + "\" is not a window handle");
  if (Number <= 0) return PreviewFault(ParamStr(2) + " is not a window");
  ParentWnd = HWND(Number);
  if (!GetWindowRect(ParentWnd, WndRect)) return PreviewFault(ParamStr(2) + " is not a window");
  Form6->SetBounds(0, 0, WndRect.right - WndRect.left, WndRect.bottom - WndRect.top);
  SetBorderStyle(bsNone);
  Image2->SetVisible(true);
  CentreImage1(*this);
  if (!SetParent(Form6->Handle(), ParentWnd)) return PreviewFault("cannot embed into window " + ParamStr(2));
  Timer1->SetEnabled(true);
}

void TForm6::FormKeyDown(TObject*, TKeyCode&, TShiftState) {
  if (Schliessbar) {
    BeendenX = true;
    Close();
  }
}

void TForm6::Label1MouseLeave(TObject*) {
  if (Schliessbar) {
    BeendenX = true;
    Close();
  }
}

void TForm6::Timer1Timer(TObject*) {
  if (!IsWindowVisible(Form6->Handle())) {
    BeendenX = true;
    Close();
  }
}

void TForm6::FormClose(TObject*, TCloseAction&) {
  HWND wndTaskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (wndTaskbar != 0) ShowWindow(wndTaskbar, SW_SHOW);
}

const TFormClass& TForm6::Class() {
  static const TFormClass form_class{
      "TForm6",
      {reinterpret_cast<const char*>(vorlendaze_Unit6_dfm), vorlendaze_Unit6_dfm_size},
      {{"Preview.png", {vorlendaze_Preview_png, vorlendaze_Preview_png_size}}},
      {PublishField("Image1", &TForm6::Image1), PublishField("Image2", &TForm6::Image2),
       PublishField("Timer1", &TForm6::Timer1), PublishField("Label1", &TForm6::Label1)},
      {PublishMethod("FormActivate", &TForm6::FormActivate), PublishMethod("FormCreate", &TForm6::FormCreate),
       PublishMethod("FormKeyDown", &TForm6::FormKeyDown), PublishMethod("Label1MouseLeave", &TForm6::Label1MouseLeave),
       PublishMethod("Timer1Timer", &TForm6::Timer1Timer), PublishMethod("FormClose", &TForm6::FormClose)}};
  return form_class;
}

}  // namespace vorlendaze
