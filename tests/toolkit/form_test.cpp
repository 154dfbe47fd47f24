// The form on the headless desktop: composing its frames, the close semantics, the
// timer on the virtual clock, activation, and the taskbar promise.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "tests/toolkit/toolkit_fixture.h"

namespace vorlendaze::testing {
namespace {

using namespace toolkit;

// A form of 40 x 30 with two images and a label, in that paint order.
class TPaintForm : public TForm {
 public:
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TLabel* Label1 = nullptr;
  TTimer* Timer1 = nullptr;

  void FormCreate(TObject*) {
    ++creates;
    if (on_create) on_create(*this);
  }
  void FormActivate(TObject*) { ++activations; }
  void FormClose(TObject*, TCloseAction& Action) {
    ++closes;
    if (refuse_close) Action = caNone;
  }
  void Tick(TObject*) {
    ticks.push_back(Application->Backend().NowMs());
    if (on_tick) on_tick(*this);
  }

  static inline int creates = 0, activations = 0, closes = 0;
  static inline bool refuse_close = false;
  static inline std::vector<std::uint64_t> ticks;
  static inline std::function<void(TPaintForm&)> on_create, on_tick;

  static const TFormClass& Class() {
    static const TFormClass c{"TPaintForm",
                              R"(object PaintForm: TPaintForm
  Width = 40
  Height = 30
  BorderStyle = bsNone
  Caption = 'paint'
  OnCreate = FormCreate
  OnActivate = FormActivate
  OnClose = FormClose
  object Image1: TImage
  end
  object Image2: TImage
  end
  object Label1: TLabel
  end
  object Timer1: TTimer
    Interval = 1000
    OnTimer = Tick
  end
end
)",
                              {},
                              {PublishField("Image1", &TPaintForm::Image1), PublishField("Image2", &TPaintForm::Image2),
                               PublishField("Label1", &TPaintForm::Label1), PublishField("Timer1", &TPaintForm::Timer1)},
                              {PublishMethod("FormCreate", &TPaintForm::FormCreate),
                               PublishMethod("FormActivate", &TPaintForm::FormActivate),
                               PublishMethod("FormClose", &TPaintForm::FormClose),
                               PublishMethod("Tick", &TPaintForm::Tick)}};
    return c;
  }
};

class Form : public ToolkitTest {
 protected:
  Form() {
    TPaintForm::creates = TPaintForm::activations = TPaintForm::closes = 0;
    TPaintForm::refuse_close = false;
    TPaintForm::ticks.clear();
    TPaintForm::on_create = TPaintForm::on_tick = nullptr;
  }

  TPaintForm* Create() {
    Application->CreateForm(form);
    return form;
  }
  // Creates, shows and paints the form.
  TPaintForm* Shown() {
    Create();
    form->Show();
    Application->ProcessMessages();
    return form;
  }
  static void SetPicture(TImage& image, std::int32_t width, std::int32_t height, TRGB32 (*pixel)(int x, int y)) {
    Bitmap32& b = image.Picture()->Bitmap()->Pixels();
    b.SetSize(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) (*b.ScanLine(y))[x] = pixel(x, y);
    image.Invalidate();
  }
  TRGB32 At(int x, int y) const { return desktop.Windows().at(0).frame.Row(y)[x]; }

  TPaintForm* form = nullptr;
};

TRGB32 Gradient(int x, int y) { return {std::uint8_t(x), std::uint8_t(y), std::uint8_t(100 + x + 10 * y), 0}; }
TRGB32 Red(int, int) { return kRed; }
TRGB32 Blue(int, int) { return kBlue; }

// The 40 x 30 frame: white, the 4 x 5 gradient at (2, 3), a 3 x 3 blue square at (left, top) over it.
::testing::AssertionResult ShowsGradientAndBlueAt(const Bitmap32& frame, int left, int top) {
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      TRGB32 want = kWhite;
      if (x >= 2 && x < 6 && y >= 3 && y < 8) want = Gradient(x - 2, y - 3);
      if (x >= left && x < left + 3 && y >= top && y < top + 3) want = kBlue;
      if (!Same(frame.Row(y)[x], want)) return ::testing::AssertionFailure() << "at " << x << "," << y;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(Form, ComposesWhiteThenImagesInPaintOrder) {
  Shown();
  form->Image1->SetBounds(2, 3, 4, 5);
  SetPicture(*form->Image1, 4, 5, Gradient);
  form->Image2->SetBounds(4, 6, 3, 3);
  SetPicture(*form->Image2, 3, 3, Blue);
  Application->ProcessMessages();
  EXPECT_TRUE(ShowsGradientAndBlueAt(desktop.Windows().at(0).frame, 4, 6));  // Image2 lies over Image1
}

TEST_F(Form, StretchScalesCenterCentresAndEverythingIsClipped) {
  struct Case {
    bool stretch, center;
    TRect bounds;
    int picture_w, picture_h;
    // The frame pixel (x, y) shows picture pixel (sx, sy), or white when sx < 0.
    std::function<std::pair<int, int>(int x, int y)> source;
  };
  const Case cases[] = {
      // Stretched 2 x 2 -> 4 x 6: nearest source pixel.
      {true, false, {1, 1, 5, 7}, 2, 2, [](int x, int y) {
         return x >= 1 && x < 5 && y >= 1 && y < 7 ? std::pair((x - 1) / 2, (y - 1) / 3) : std::pair(-1, -1);
       }},
      // Centred 2 x 2 inside 6 x 6 at (10, 10): drawn at (12, 12).
      {false, true, {10, 10, 16, 16}, 2, 2, [](int x, int y) {
         return x >= 12 && x < 14 && y >= 12 && y < 14 ? std::pair(x - 12, y - 12) : std::pair(-1, -1);
       }},
      // A picture larger than its control is cut at the control's edge.
      {false, false, {0, 0, 3, 2}, 8, 8, [](int x, int y) {
         return x < 3 && y < 2 ? std::pair(x, y) : std::pair(-1, -1);
       }},
      // Partly off the window, left and top: the rest shows.
      {false, false, {-2, -3, 4, 3}, 6, 6, [](int x, int y) {
         return x < 4 && y < 3 ? std::pair(x + 2, y + 3) : std::pair(-1, -1);
       }},
      // Past the right and bottom edge of the 40 x 30 window.
      {false, false, {37, 28, 47, 38}, 10, 10, [](int x, int y) {
         return x >= 37 && y >= 28 ? std::pair(x - 37, y - 28) : std::pair(-1, -1);
       }},
  };
  for (const Case& c : cases) {
    platform::headless::HeadlessBackend& fresh = FreshBackend();
    Application->Initialize({});
    Application->CreateForm(form);
    form->Show();
    form->Image1->SetStretch(c.stretch);
    form->Image1->SetCenter(c.center);
    form->Image1->SetBounds(c.bounds.left, c.bounds.top, c.bounds.Width(), c.bounds.Height());
    SetPicture(*form->Image1, c.picture_w, c.picture_h, Gradient);
    Application->ProcessMessages();
    const Bitmap32& frame = fresh.Windows().at(0).frame;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const auto [sx, sy] = c.source(x, y);
        const TRGB32 want = sx < 0 ? kWhite : Gradient(sx, sy);
        ASSERT_TRUE(Same(frame.Row(y)[x], want)) << x << "," << y << " bounds left " << c.bounds.left;
      }
    }
    Application->Terminate();
    Application->Run();
  }
}

TEST_F(Form, HiddenImagesAndTransparentLabelsDrawNothingOpaqueLabelsDrawTheFormColour) {
  Shown();
  form->Image1->SetBounds(0, 0, 40, 30);
  SetPicture(*form->Image1, 40, 30, Red);
  form->Image2->SetBounds(0, 0, 10, 10);
  SetPicture(*form->Image2, 10, 10, Blue);
  form->Image2->SetVisible(false);
  form->Label1->SetBounds(20, 20, 5, 5);
  Application->ProcessMessages();
  EXPECT_TRUE(Same(At(1, 1), kRed));
  EXPECT_TRUE(Same(At(21, 21), kRed));
  form->Label1->SetTransparent(false);
  Application->ProcessMessages();
  EXPECT_TRUE(Same(At(21, 21), kWhite));
  EXPECT_TRUE(Same(At(19, 21), kRed));
}

// Only what was marked is composed and shown again.
TEST_F(Form, RepaintsOnlyTheInvalidatedArea) {
  Shown();
  const auto& window = desktop.Windows().at(0);
  EXPECT_EQ(window.presents, 1);
  EXPECT_EQ(window.last_present, (platform::Rect{0, 0, 40, 30}));
  form->Image1->SetBounds(5, 6, 7, 8);
  SetPicture(*form->Image1, 7, 8, Red);
  Application->ProcessMessages();
  const int before = window.presents;
  form->Image1->Invalidate();
  Application->ProcessMessages();
  EXPECT_EQ(window.presents, before + 1);
  EXPECT_EQ(window.last_present, (platform::Rect{5, 6, 12, 14}));
  Application->ProcessMessages();  // nothing marked, nothing shown
  EXPECT_EQ(window.presents, before + 1);
}

// On a desktop that hands buffers back (2 or 3 in turn), each buffer has missed the frames
// presented from the others: the form draws what it lacks too, so every frame shown is whole.
TEST_F(Form, EveryFrameIsWholeWhateverTheBuffersTheDesktopHandsOut) {
  for (const std::size_t buffers : {std::size_t{0}, std::size_t{2}, std::size_t{3}}) {
    platform::headless::HeadlessBackend& d = FreshBackend();
    d.handed_back_buffers = buffers;
    Application->Initialize({});
    Shown();
    form->Image1->SetBounds(2, 3, 4, 5);
    SetPicture(*form->Image1, 4, 5, Gradient);
    for (int n = 0; n < 7; ++n) {
      // A blue square that moves by a few pixels each frame over the still gradient.
      form->Image2->SetBounds(4 + 4 * n, 6 + 2 * n, 3, 3);
      SetPicture(*form->Image2, 3, 3, Blue);
      Application->ProcessMessages();
      ASSERT_TRUE(ShowsGradientAndBlueAt(d.Windows().at(0).frame, 4 + 4 * n, 6 + 2 * n))
          << buffers << " buffers, frame " << n;
    }
    Application->Terminate();
    Application->Run();
  }
}

// The desktop holding every buffer: nothing is drawn, and what changed is shown with the first
// buffer it gives back.
TEST_F(Form, NothingIsDrawnWhileTheDesktopHoldsEveryBuffer) {
  desktop.handed_back_buffers = 2;
  Shown();
  const auto& window = desktop.Windows().at(0);
  const int before = window.presents;
  desktop.buffers_held = true;
  const std::uint64_t given_back = desktop.Pumps() + 5;
  desktop.AtPump(given_back, [](platform::headless::HeadlessBackend& d) { d.buffers_held = false; });
  form->Image1->SetBounds(5, 6, 7, 8);
  SetPicture(*form->Image1, 7, 8, Red);
  Application->ProcessMessages();
  EXPECT_GE(desktop.Pumps(), given_back) << "drawn while every buffer was held";
  EXPECT_EQ(window.presents, before + 1);
  EXPECT_TRUE(Same(At(8, 9), kRed));
  EXPECT_TRUE(Same(At(4, 6), kWhite));
}

TEST_F(Form, AutoSizeTakesThePictureSizeOnLoad) {
  Create();
  form->Image1->SetAutoSize(true);
  std::string reason;
  const unsigned char not_png[] = {0, 1};
  EXPECT_FALSE(form->Image1->Picture()->LoadFromPng(not_png, reason));
  EXPECT_NE(reason.find("bad PNG"), std::string::npos);
  EXPECT_EQ(form->Image1->Width(), 0);
  EXPECT_FALSE(form->Image1->Picture()->LoadFromFile("/no/such/folder/picture.bmp"));
  ASSERT_EQ(desktop.Errors().size(), 1u);
  EXPECT_EQ(desktop.Errors()[0].rfind("Cannot load picture \"/no/such/folder/picture.bmp\": ", 0), 0u)
      << desktop.Errors()[0];
  EXPECT_EQ(Application->ExitCode, 1);
  EXPECT_FALSE(form->Image1->Picture()->LoadFromFile("/no/such/folder/picture.gif"));
  EXPECT_NE(desktop.Errors().back().find("unknown picture format \".gif\""), std::string::npos) << desktop.Errors().back();
}

TEST_F(Form, ActivatedOnceWhateverTheDesktopSays) {
  Create();
  desktop.AtPump(3, [](platform::headless::HeadlessBackend& d) {
    d.HideWindow(1);
    d.AtPump(4, [](platform::headless::HeadlessBackend& d2) { d2.RequestClose(); });
  });
  // Showing again would report a second activation; the form counts one.
  desktop.AtPump(2, [this](platform::headless::HeadlessBackend&) { form->Show(); });
  Application->Run();
  EXPECT_EQ(TPaintForm::activations, 1);
}

TEST_F(Form, ClosingTheMainFormEndsTheApplicationAfterTheHandler) {
  Create();
  bool terminated_inside = false, still_running_after_close = false;
  form->OnKeyDown = [&](TObject*, TKeyCode&, TShiftState) {
    form->Close();
    terminated_inside = Application->Terminated();
    still_running_after_close = true;  // the handler runs on after Close
    form->Close();                      // a closed form closes once
  };
  desktop.AtPump(3, [](platform::headless::HeadlessBackend& d) { d.PressKey(1); });
  Application->Run();
  EXPECT_TRUE(terminated_inside);
  EXPECT_TRUE(still_running_after_close);
  EXPECT_EQ(TPaintForm::closes, 1);
  EXPECT_EQ(form, nullptr);  // the application freed it and cleared the variable
  EXPECT_TRUE(desktop.Windows().at(0).released);
}

TEST_F(Form, CloseActionNoneKeepsTheFormOpen) {
  Create();
  TPaintForm::refuse_close = true;
  desktop.AtPump(3, [](platform::headless::HeadlessBackend& d) { d.RequestClose(); });
  desktop.AtPump(5, [](platform::headless::HeadlessBackend& d) {
    EXPECT_TRUE(d.Windows().at(0).shown);
    TPaintForm::refuse_close = false;
    d.RequestClose();
  });
  Application->Run();
  EXPECT_EQ(TPaintForm::closes, 2);
  EXPECT_FALSE(desktop.GaveUp());
}

TEST_F(Form, CloseDuringCreationEndsBeforeTheWindowShows) {
  TPaintForm::on_create = [](TPaintForm& f) { f.Close(); };
  Create();
  Application->Run();
  EXPECT_EQ(TPaintForm::closes, 1);
  EXPECT_EQ(desktop.Pumps(), 0u);
  EXPECT_TRUE(desktop.Windows().empty());
}

TEST_F(Form, TimerTicksEveryIntervalOnTheVirtualClock) {
  Create();
  TPaintForm::on_tick = [](TPaintForm& f) {
    if (TPaintForm::ticks.size() == 2) f.Timer1->SetEnabled(false);  // off ...
  };
  desktop.AtTime(5000, [this](platform::headless::HeadlessBackend&) { form->Timer1->SetEnabled(true); });  // ... on again
  desktop.AtTime(7500, [](platform::headless::HeadlessBackend& d) { d.RequestClose(); });
  Application->Run();
  EXPECT_EQ(TPaintForm::ticks, (std::vector<std::uint64_t>{1000, 2000, 6000, 7000}));
}

TEST_F(Form, AnExceptionInAHandlerIsReportedAndTheTaskbarComesBack) {
  TPaintForm::on_create = [](TPaintForm&) {
    ShowWindow(FindWindowW(L"Shell_TrayWnd", nullptr), SW_HIDE);
    throw std::runtime_error("broken");
  };
  Create();
  Application->Run();
  ASSERT_EQ(desktop.Errors().size(), 1u);
  EXPECT_EQ(desktop.Errors()[0], "Unexpected error: broken");
  EXPECT_EQ(Application->ExitCode, 1);
  EXPECT_TRUE(desktop.Windows().empty());
  // The backend puts the taskbar back when the application lets go of it, as at the program's end.
  bool shown = false;
  desktop.on_taskbar_shown = [&shown] { shown = true; };
  FreshBackend();
  EXPECT_TRUE(shown);
}

// Memory or threads running out in a handler, one run again and again (a timer's): said once,
// the form closed (its close handler gives the taskbar back), the application ended with
// status 1. Any other error is said and the program goes on.
TEST_F(Form, RunningOutOfMemoryOrThreadsEndsTheApplicationInOneLine) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    const char* line;  // nullptr: goes on
  };
  const std::system_error no_thread(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
  for (const Case& c : {Case{"memory", [] { throw std::bad_alloc(); }, "Out of memory"},
                        Case{"thread", [&] { throw no_thread; }, "Out of resources: thread: Resource temporarily unavailable"},
                        Case{"other", [] { throw std::runtime_error("broken"); }, nullptr}}) {
    platform::headless::HeadlessBackend& d = FreshBackend();
    Application->Initialize({});
    TPaintForm::closes = 0;
    TPaintForm::ticks.clear();
    TPaintForm::on_tick = [&c](TPaintForm& f) {
      if (TPaintForm::ticks.size() == 5) f.Close();  // ends a run that goes on
      c.fail();
    };
    Shown();
    Application->Run();
    EXPECT_EQ(TPaintForm::closes, 1) << c.name;
    EXPECT_EQ(Application->ExitCode, 1) << c.name;
    if (c.line == nullptr) {
      EXPECT_EQ(TPaintForm::ticks.size(), 5u) << c.name;
      EXPECT_EQ(d.Errors().size(), 5u) << c.name;
      continue;
    }
    EXPECT_EQ(TPaintForm::ticks.size(), 1u) << c.name;
    ASSERT_EQ(d.Errors().size(), 1u) << c.name;
    EXPECT_EQ(d.Errors()[0], c.line) << c.name;
  }
  TPaintForm::on_tick = nullptr;
}

TEST_F(Form, TaskbarHiddenByAHandlerIsShownWhenTheApplicationEnds) {
  Create();
  desktop.AtPump(2, [](platform::headless::HeadlessBackend& d) {
    ShowWindow(FindWindowW(L"Shell_TrayWnd", nullptr), SW_HIDE);
    EXPECT_FALSE(d.TaskbarVisible());
    d.RequestClose();
  });
  Application->Run();
  bool shown = false;
  desktop.on_taskbar_shown = [&shown] { shown = true; };
  Application->ReleaseBackend();  // as at the program's end
  EXPECT_TRUE(shown);
  FreshBackend();  // for the fixture's end
}

TEST_F(Form, WindowFunctions) {
  Create();
  EXPECT_EQ(FindWindowW(L"Shell_TrayWnd", L"title"), 0u);
  EXPECT_EQ(FindWindowW(L"Progman", nullptr), 0u);
  EXPECT_NE(FindWindowW(L"Shell_TrayWnd", nullptr), 0u);
  EXPECT_FALSE(ShowWindow(0, SW_HIDE));
  TPoint p;
  desktop.MovePointer({-7, 12});
  EXPECT_TRUE(GetCursorPos(p));
  EXPECT_EQ(std::pair(p.X, p.Y), std::pair(-7, 12));
  const HWND host = desktop.AddHostWindow({10, 20, 110, 70});
  TRect r;
  EXPECT_TRUE(GetWindowRect(host, r));
  EXPECT_EQ(std::tuple(r.left, r.top, r.right, r.bottom), std::tuple(10, 20, 110, 70));
  EXPECT_FALSE(GetWindowRect(host + 1000, r));
  EXPECT_FALSE(IsWindowVisible(form->Handle()));  // not shown yet
  EXPECT_FALSE(IsWindowVisible(host));             // not one of ours
  EXPECT_FALSE(SetParent(form->Handle(), host + 1000));
  EXPECT_TRUE(SetParent(form->Handle(), host));
  form->Show();
  EXPECT_TRUE(IsWindowVisible(form->Handle()));
  desktop.SetHostVisible(host, false);
  EXPECT_FALSE(IsWindowVisible(form->Handle()));
}

}  // namespace
}  // namespace vorlendaze::testing
