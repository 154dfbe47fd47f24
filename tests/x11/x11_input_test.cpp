// Keys, the pointer sentinel's region, termination signals and the timed wait, with real
// input from the XTEST extension and real crossings from pointer warps.
#include "x11_test_support.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <csignal>


namespace vorlendaze::platform::x11::testing {
namespace {

// events_ belongs to the fixture while each test's backend is a local, so the recorder outlives
// the backend that reports into it.
class Input : public X11Test {
 protected:
  // A saver-like window over the whole screen, shown, with a 30 × 30 region at (600, 400).
  void ShowSaver(X11Backend& backend) {
    const Size size = backend.PrimaryDisplaySize();
    window_ = backend.CreateWindow(WindowParams{Rect{0, 0, size.width, size.height}, "Form6", {255, 255, 255, 0}, true, &events_});
    region_ = backend.CreateTrackingRegion(window_, Rect{600, 400, 630, 430});
    backend.ShowWindow(window_, true);
    ASSERT_TRUE(PumpUntil(backend, [&] { return events_.Count("activated") > 0; }));
  }
  void Key(KeySym symbol) {
    const KeyCode code = XKeysymToKeycode(desktop_, symbol);
    // Keycode 0 means the server's keyboard map has no key for the symbol, so nothing could be
    // pressed.
    ASSERT_NE(code, 0) << XKeysymToString(symbol);
    XTestFakeKeyEvent(desktop_, code, True, CurrentTime);
    XTestFakeKeyEvent(desktop_, code, False, CurrentTime);
    XSync(desktop_, False);
  }
  RecordedEvents events_;
  WindowId window_ = 0;
  RegionId region_ = 0;
};

TEST_F(Input, ShowingActivatesOnceAndTakesTheKeyboard) {
  X11Backend backend{Connect()};
  ShowSaver(backend);
  // ShowSaver returns at the first activation; pumping on gives a second one time to arrive and be
  // counted.
  PumpFor(backend, 100);
  EXPECT_EQ(events_.Count("activated"), 1);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(desktop_, &focus, &revert);
  EXPECT_EQ(focus, Window(backend.HandleOf(window_)));
  // The keyboard is grabbed: nobody else can take it now.
  const Window other = MakeWindow(0, 0, 10, 10, true);
  // A client may replace its own grab, so the attempt is made from desktop_, a different
  // connection from the backend's.
  EXPECT_EQ(XGrabKeyboard(desktop_, other, False, GrabModeAsync, GrabModeAsync, CurrentTime), AlreadyGrabbed);
}

TEST_F(Input, EveryKeyIsReportedIncludingLoneModifiers) {
  X11Backend backend{Connect()};
  ShowSaver(backend);
  const KeySym keys[] = {XK_Shift_L, XK_Control_L, XK_Alt_L, XK_Up, XK_Return, XK_Escape, XK_F10, XK_a};
  for (KeySym key : keys) {
    // Empties the recorder so that front() below is this key's press and not an event of the key
    // before.
    events_.Clear();
    Key(key);
    ASSERT_TRUE(PumpUntil(backend, [&] { return !events_.keys.empty(); })) << XKeysymToString(key);
    EXPECT_EQ(events_.keys.front(), XKeysymToKeycode(desktop_, key));
  }
}

TEST_F(Input, ThePointerInsideTheRegionKeepsItLeavingEndsIt) {
  // Placed before the window exists, so no pointer motion can account for the entering expected
  // below.
  WarpPointer(615, 415);
  X11Backend backend{Connect()};
  ShowSaver(backend);
  // Appearing under the pointer counts as entering.
  ASSERT_TRUE(PumpUntil(backend, [&] { return !events_.Pointer().empty(); }));
  EXPECT_EQ(events_.Pointer(), std::vector<std::string>{"entered " + std::to_string(region_)});
  // The four corner pixels: right and bottom are exclusive, so 630 - 1 = 629 is the last column
  // inside and 430 - 1 = 429 the last row.
  for (auto [x, y] : {std::pair{600, 400}, {629, 429}, {629, 400}, {600, 429}}) WarpPointer(x, y);
  PumpFor(backend, 150);
  EXPECT_EQ(events_.Pointer().size(), 1u) << "moving within the square is no leave";
  WarpPointer(630, 415);  // one pixel right of the square
  ASSERT_TRUE(PumpUntil(backend, [&] { return events_.Pointer().size() == 2; }));
  EXPECT_EQ(events_.Pointer().back(), "left " + std::to_string(region_));
}

TEST_F(Input, AnotherClientsPointerGrabIsNoLeaveButMovingAwayDuringItIs) {
  WarpPointer(615, 415);
  X11Backend backend{Connect()};
  ShowSaver(backend);
  ASSERT_TRUE(PumpUntil(backend, [&] { return events_.Pointer().size() == 1; }));
  const Window menu = MakeWindow(0, 0, 50, 50, true);
  // A grab and its release make the server send crossing events, marked NotifyGrab and
  // NotifyUngrab, although the pointer stays at (615, 415); none of them may count as leaving.
  ASSERT_EQ(XGrabPointer(desktop_, menu, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime), GrabSuccess);
  XSync(desktop_, False);
  PumpFor(backend, 200);
  XUngrabPointer(desktop_, CurrentTime);
  XSync(desktop_, False);
  PumpFor(backend, 200);
  EXPECT_EQ(events_.Pointer().size(), 1u) << "grab and ungrab with the pointer unmoved";

  ASSERT_EQ(XGrabPointer(desktop_, menu, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime), GrabSuccess);
  // (700, 500) is outside the square, and the backend is not pumped until the grab is over, so the
  // leave has to come out of what it sees afterwards.
  WarpPointer(700, 500);
  XUngrabPointer(desktop_, CurrentTime);
  XSync(desktop_, False);
  ASSERT_TRUE(PumpUntil(backend, [&] { return events_.Pointer().size() == 2; }));
  EXPECT_EQ(events_.Pointer().back(), "left " + std::to_string(region_));
}

TEST_F(Input, TerminationSignalsAskTheMainWindowToClose) {
  for (int number : {SIGTERM, SIGINT, SIGHUP}) {
    X11Backend backend{Connect()};
    // The backend has to exist first: the default action of these signals ends the process.
    raise(number);  // before any window: kept until there is one to tell
    backend.PumpEvents(std::nullopt);
    ShowSaver(backend);
    ASSERT_TRUE(PumpUntil(backend, [&] { return events_.Count("close") > 0; })) << strsignal(number);
    EXPECT_EQ(events_.Count("close"), 1);
    // The window goes before its recorder is replaced; the next signal then counts its closes from
    // zero.
    backend.DestroyWindow(window_);
    events_ = RecordedEvents{};
  }
}

TEST_F(Input, WaitingWithNothingPendingLastsUntilTheDeadline) {
  X11Backend backend{Connect()};
  // Handles what connecting may have left queued, so the timed call below starts with nothing
  // pending.
  backend.PumpEvents(std::nullopt);
  // The deadline is a point on the NowMs clock, not a length of time.
  const std::uint64_t deadline = backend.NowMs() + 300;
  backend.PumpEvents(deadline);
  EXPECT_GE(backend.NowMs(), deadline);
}

}  // namespace
}  // namespace vorlendaze::platform::x11::testing
