// The taskbar as the set of dock windows: found anywhere in the tree, hidden exactly as
// found, brought back exactly, and brought back when the backend goes away.
#include "x11_test_support.h"

namespace vorlendaze::platform::x11::testing {
namespace {

using Taskbar = X11Test;

TEST_F(Taskbar, NoDockMeansNoTaskbarAndNothingToHide) {
  const Window plain = MakeWindow(0, 0, 100, 30, true);
  X11Backend backend{Connect()};
  EXPECT_EQ(backend.FindTaskbar(), 0u);
  backend.ShowTaskbar(0, false);
  EXPECT_EQ(MapState(plain), IsViewable);
}

TEST_F(Taskbar, HidingUnmapsTheMappedDocksAndShowingMapsBackExactlyThose) {
  const Window mapped = MakeDock(true);
  const Window framed = MakeDock(true, /*framed=*/true);  // as a window manager leaves it
  const Window withdrawn = MakeDock(false);
  X11Backend backend{Connect()};
  const TaskbarId taskbar = backend.FindTaskbar();
  ASSERT_NE(taskbar, 0u);

  backend.ShowTaskbar(taskbar, false);
  EXPECT_EQ(MapState(mapped), IsUnmapped);
  EXPECT_EQ(MapState(framed), IsUnmapped);
  EXPECT_EQ(MapState(withdrawn), IsUnmapped);
  // Still "a taskbar" while hidden: the close handler finds it again to show it.
  EXPECT_NE(backend.FindTaskbar(), 0u);

  backend.ShowTaskbar(taskbar, true);
  EXPECT_EQ(MapState(mapped), IsViewable);
  EXPECT_EQ(MapState(framed), IsViewable);
  EXPECT_EQ(MapState(withdrawn), IsUnmapped) << "a dock nobody had mapped stays unmapped";
}

// A panel maps its dock again by itself (tint2 on every change of the screen's size): while
// the taskbar is hidden, it is hidden again, as often as it comes; shown, it stays.
TEST_F(Taskbar, ADockMappedAgainWhileHiddenIsHiddenAgain) {
  const Window mapped = MakeDock(true);
  const Window framed = MakeDock(true, /*framed=*/true);
  X11Backend backend{Connect()};
  const TaskbarId taskbar = backend.FindTaskbar();
  backend.ShowTaskbar(taskbar, false);
  for (int time = 1; time <= 2; ++time) {
    XMapWindow(desktop_, mapped);
    XMapWindow(desktop_, framed);
    XSync(desktop_, False);
    ASSERT_EQ(MapState(mapped), IsViewable);
    EXPECT_TRUE(PumpUntil(backend, [&] { return MapState(mapped) == IsUnmapped && MapState(framed) == IsUnmapped; }))
        << "mapped again, time " << time;
  }
  backend.ShowTaskbar(taskbar, true);
  PumpFor(backend, 200);
  EXPECT_EQ(MapState(mapped), IsViewable);
  EXPECT_EQ(MapState(framed), IsViewable);
}

// A panel that makes its dock anew while the taskbar is hidden (tint2 on a change of the
// screen destroys its window and maps a new one): the new dock, framed or not, is hidden with
// the rest and shown with them at the end.
TEST_F(Taskbar, ADockMadeAnewWhileHiddenIsHiddenTooAndShownAtTheEnd) {
  const Window old_dock = MakeDock(true);
  X11Backend backend{Connect()};
  const TaskbarId taskbar = backend.FindTaskbar();
  backend.ShowTaskbar(taskbar, false);
  ASSERT_TRUE(PumpUntil(backend, [&] { return MapState(old_dock) == IsUnmapped; }));
  XDestroyWindow(desktop_, old_dock);
  const Window anew = MakeDock(true);
  // Framed as a window manager does it: the dock mapped inside its frame, then the frame.
  const Window framed = MakeDock(false, /*framed=*/true);
  Window root = None, frame = None, *children = nullptr;
  unsigned int count = 0;
  ASSERT_TRUE(XQueryTree(desktop_, framed, &root, &frame, &children, &count));
  if (children) XFree(children);
  XUnmapWindow(desktop_, frame);
  XMapWindow(desktop_, framed);
  XMapWindow(desktop_, frame);
  XSync(desktop_, False);
  EXPECT_TRUE(PumpUntil(backend, [&] { return MapState(anew) == IsUnmapped && MapState(framed) == IsUnmapped; }));
  backend.ShowTaskbar(taskbar, true);
  PumpFor(backend, 200);
  EXPECT_EQ(MapState(anew), IsViewable);
  EXPECT_EQ(MapState(framed), IsViewable);
}

TEST_F(Taskbar, OnlyUnmappedDocksAreNoTaskbar) {
  MakeDock(false);
  X11Backend backend{Connect()};
  EXPECT_EQ(backend.FindTaskbar(), 0u);
}

TEST_F(Taskbar, DestroyingTheBackendShowsItAgain) {
  const Window dock = MakeDock(true);
  {
    X11Backend backend{Connect()};
    backend.ShowTaskbar(backend.FindTaskbar(), false);
    ASSERT_EQ(MapState(dock), IsUnmapped);
  }
  EXPECT_TRUE(WaitForMapState(dock, IsViewable));
}

TEST_F(Taskbar, APanelThatQuitWhileHiddenIsNoError) {
  const Window gone = MakeDock(true);
  const Window stays = MakeDock(true);
  X11Backend backend{Connect()};
  const TaskbarId taskbar = backend.FindTaskbar();
  backend.ShowTaskbar(taskbar, false);
  XDestroyWindow(desktop_, gone);
  XSync(desktop_, False);
  ::testing::internal::CaptureStderr();
  backend.ShowTaskbar(taskbar, true);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(MapState(stays), IsViewable);
}

}  // namespace
}  // namespace vorlendaze::platform::x11::testing
