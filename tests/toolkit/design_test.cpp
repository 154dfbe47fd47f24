// The design loader: a good description builds the form; every fault is a start-up error
// naming the line, reported the desktop's way, with exit status 1 and no window.
#include <gtest/gtest.h>

#include <string>

#include "tests/toolkit/toolkit_fixture.h"

namespace vorlendaze::testing {
namespace {

using namespace toolkit;

// Builds a form from a design text through Application->CreateForm and checks the result, or the
// error it leaves. kGoodDesign is the one sound text: the first test uses it whole, the second
// spoils one piece of it per case. Create puts the text into static members of TTestForm, and
// Class() hands them on, so they have to be set before CreateForm. The line numbers in the
// expected messages count from the comment that opens kGoodDesign, so a line added there shifts
// those after it.
const char* const kGoodDesign = R"(// a comment
object Test1: TTestForm
  Caption = 'It''s a test'
  Width = 640
  Height = $1E0
  Color = clBlack
  BorderStyle = bsNone
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  OnClose = FormClose
  object Image1: TImage
    Left = -3
    Width = 10
    AutoSize = True
  end
  object Label1: TLabel
    Caption = ''
    OnMouseLeave = Leave
  end
  object Timer1: TTimer
    Interval = 500
    OnTimer = Tick
  end
end
)";

class TTestForm : public TForm {
 public:
  // The loader fills these three through the PublishField entries in Class(). A component needs a
  // published field of its own name and of a type that can hold it; the Image9 and Label1 cases
  // below break one rule each.
  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;
  TTimer* Timer1 = nullptr;
  void FormCreate(TObject*) { ++creates; }
  // The empty handlers are there to be bound by name. Their parameter lists differ on purpose of
  // the event: FormClose takes a close action, so it does not fit OnTimer, while Tick with its
  // lone sender does.
  void FormKeyDown(TObject*, TKeyCode&, TShiftState) {}
  void FormClose(TObject*, TCloseAction&) {}
  void Leave(TObject*) {}
  void Tick(TObject*) {}
  // Static, so that it can be read when no form came into being.
  static inline int creates = 0;

  static inline std::string design;
  static inline std::vector<unsigned char> picture;
  static const TFormClass& Class() {
    // Built once, on the first call, with no text and no resources. The two assignments after it
    // run on every call and bring in the current case's text and picture; the published tables
    // stay the same. Callers all get the same object, so a later call also changes what an earlier
    // one was given.
    static TFormClass c{"TTestForm",
                        {},
                        {},
                        {PublishField("Image1", &TTestForm::Image1), PublishField("Label1", &TTestForm::Label1),
                         PublishField("Timer1", &TTestForm::Timer1)},
                        {PublishMethod("FormCreate", &TTestForm::FormCreate),
                         PublishMethod("FormKeyDown", &TTestForm::FormKeyDown),
                         PublishMethod("FormClose", &TTestForm::FormClose), PublishMethod("Leave", &TTestForm::Leave),
                         PublishMethod("Tick", &TTestForm::Tick)}};
    c.Design = design;
    c.Resources = {{"junk.png", picture}};
    return c;
  }
};

class Design : public ToolkitTest {
 protected:
  // Sets each static member anew before the form is made, so nothing is left over from the case
  // before. The tests read the outcome from form, the application and the backend.
  TTestForm* Create(std::string text) {
    TTestForm::design = std::move(text);
    TTestForm::creates = 0;
    // Three bytes are too few even for the eight-byte PNG signature, so the resource is found by
    // its name but fails to decode, as the last case wants.
    TTestForm::picture = {1, 2, 3};
    Application->CreateForm(form);
    return form;
  }
  TTestForm* form = nullptr;
};

TEST_F(Design, BuildsTheFormAndItsComponents) {
  Create(kGoodDesign);
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(desktop.Errors().empty());
  EXPECT_EQ(Application->ExitCode, 0);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_EQ(TTestForm::creates, 1);
  EXPECT_EQ(form->Name(), "Test1");
  EXPECT_EQ(form->Caption(), "It's a test");
  EXPECT_EQ(form->Width(), 640);
  EXPECT_EQ(form->Height(), 480);
  EXPECT_EQ(form->Color(), clBlack);
  EXPECT_EQ(form->BorderStyle(), bsNone);
  ASSERT_NE(form->Image1, nullptr);
  EXPECT_EQ(form->Image1->Left(), -3);
  EXPECT_EQ(form->Image1->Width(), 10);
  EXPECT_TRUE(form->Image1->AutoSize());
  EXPECT_TRUE(form->OnKeyDown);
  EXPECT_TRUE(form->OnClose);
  // The design names no OnActivate, so that event stays empty, while the handlers it does name
  // test as true.
  EXPECT_FALSE(form->OnActivate);
  ASSERT_NE(form->Label1, nullptr);
  EXPECT_TRUE(form->Label1->OnMouseLeave);
  ASSERT_NE(form->Timer1, nullptr);
  EXPECT_EQ(form->Timer1->Interval(), 500u);
  // The design does not set Enabled; a timer is on unless told otherwise.
  EXPECT_TRUE(form->Timer1->Enabled());
  EXPECT_EQ(Application->MainForm(), form);
}

TEST_F(Design, EveryFaultIsAStartUpError) {
  struct Case {
    const char* from;
    const char* to;
    // A part of the expected message; some cases leave out the line number.
    const char* message;
  };
  const Case cases[] = {
      {"    Width = 10\n", "    Widht = 10\n", "line 13: unknown property Widht of TImage"},
      {"  Width = 640\n", "  Opacity = 3\n", "line 4: unknown property Opacity of TTestForm"},
      {"  object Label1: TLabel", "  object Label1: TButton", "line 16: unknown component kind TButton"},
      {"OnCreate = FormCreate", "OnCreate = FormDestroy", "line 8: OnCreate: unknown handler FormDestroy (not published by TTestForm)"},
      {"OnKeyDown = FormKeyDown", "OnKeyDown = FormCreate", "line 9: OnKeyDown: handler FormCreate does not fit"},
      {"OnTimer = Tick", "OnTimer = FormClose", "line 22: OnTimer: handler FormClose does not fit"},
      {"OnTimer = Tick", "OnTimer = 'Tick'", "OnTimer: expects a handler name"},
      {"  object Image1: TImage", "  object Image9: TImage", "line 11: no published field for component Image9"},
      {"  object Label1: TLabel", "  object Label1: TImage", "line 16: field Label1 cannot hold a TImage"},
      {"object Test1: TTestForm", "object Form1: TForm1", "line 2: the form is of kind TForm1, expected TTestForm"},
      {"    AutoSize = True", "    AutoSize = Maybe", "line 14: AutoSize: expects one of False True"},
      {"    Width = 10", "    Width = -5", "line 13: Width: expects a number from 0"},
      {"  Height = $1E0", "  Height = $1G0", "line 5: Height: bad value $1G0"},
      {"  Color = clBlack", "  Color = clPurple", "Color: expects one of clBlack clWhite"},
      {"  Caption = 'It''s a test'", "  Caption = 'open", "line 3: Caption: badly quoted string"},
      {"  Caption = 'It''s a test'", "  Caption = plain", "Caption: expects a 'quoted string'"},
      {"    Interval = 500", "    Interval = 99999999999", "Interval: expects a number from 0 to 4294967295"},
      {"  end\nend\n", "  end\n", "missing \"end\""},
      {"  end\nend\n", "  end\nend\nend\n", "line 25: text after the form's end"},
      {"  object Timer1: TTimer", "  object Image1: TTimer", "a second object named Image1"},
      {"  object Timer1: TTimer\n", "  object Timer1: TTimer\n    object Inner: TLabel\n    end\n",
       "components cannot hold components"},
      {"// a comment\n", "Caption = 'x'\n", "line 1: property outside any object"},
      {"  Caption = 'It''s a test'", "  Caption 'x'", "line 3: expected \"object Name: Kind\""},
      {"    Caption = ''\n", "    Caption = ''\n    Picture = 'junk.png'\n", "line 18: unknown property Picture of TLabel"},
      {"    Caption = ''\n", "    Caption = ''\n    Alignment = taMiddle\n",
       "line 18: Alignment: expects one of taCenter taLeftJustify taRightJustify"},
      {"    Caption = ''\n", "    Caption = ''\n    Layout = tlMiddle\n", "line 18: Layout: expects one of tlBottom tlCenter tlTop"},
      {"OnClose = FormClose", "OnResize = FormClose", "line 10: OnResize: handler FormClose does not fit"},
      {"    AutoSize = True", "    Picture = 'missing.png'", "Picture: no embedded picture named missing.png"},
      {"    AutoSize = True", "    Picture = 'junk.png'", "Picture: picture junk.png: bad PNG image"},
  };
  for (const Case& c : cases) {
    std::string text = kGoodDesign;
    const std::size_t at = text.find(c.from);
    // A piece that kGoodDesign no longer contains stops the test here; replace would throw on
    // npos.
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, std::string(c.from).size(), c.to);

    // A new backend for each case, so the single error counted below belongs to this text alone.
    // Initialize has to follow before a form is created on it.
    platform::headless::HeadlessBackend& fresh = FreshBackend();
    Application->Initialize({});
    Create(text);
    // Run is called even though the creation failed, and nothing here asks for a close; the checks
    // below look at what is left after it returns.
    Application->Run();
    ASSERT_EQ(fresh.Errors().size(), 1u) << c.message;
    EXPECT_NE(fresh.Errors()[0].find(c.message), std::string::npos) << fresh.Errors()[0] << "\nwanted: " << c.message;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(fresh.Errors()[0].rfind("design of TTestForm", 0), 0u) << fresh.Errors()[0];
    EXPECT_EQ(Application->ExitCode, 1);
    EXPECT_EQ(TTestForm::creates, 0);
    EXPECT_TRUE(fresh.Windows().empty());
  }
}

}  // namespace
}  // namespace vorlendaze::testing
