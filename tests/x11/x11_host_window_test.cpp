// Host windows named by a handle from outside (preview mode): their rectangle, embedding,
// visibility through the host, and handles that name no window, never fatal.
#include "x11_test_support.h"

namespace vorlendaze::platform::x11::testing {
namespace {

using HostWindow = X11Test;

// Both expected rectangles are in root coordinates, whatever the window's parent.
TEST_F(HostWindow, RectangleInScreenPixels) {
  const Window host = MakeWindow(100, 50, 320, 240, true);
  X11Backend backend{Connect()};
  EXPECT_EQ(backend.GetWindowRect(host), (Rect{100, 50, 420, 290}));
  const Window inner = XCreateSimpleWindow(desktop_, host, 10, 20, 30, 40, 0, 0, 0);
  XSync(desktop_, False);
  // The child sits at 10, 20 inside a host at 100, 50, so its left is 110 and its top 70; adding
  // its 30 by 40 size gives 140 and 110. It was never mapped, yet still has a rectangle.
  EXPECT_EQ(backend.GetWindowRect(inner), (Rect{110, 70, 140, 110})) << "a child, unmapped";
}

TEST_F(HostWindow, HandlesThatNameNoWindowGiveNothingAndNoError) {
  const Window destroyed = MakeWindow(0, 0, 10, 10, true);
  XDestroyWindow(desktop_, destroyed);
  XSync(desktop_, False);
  X11Backend backend{Connect()};
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 100, 100}, "Form6", {255, 255, 255, 0}, true, &events});
  // The shift binds before the bitwise or, so the last handle is the destroyed window's id with
  // bit 32 set, wider than the 32 bits an X id can have.
  const NativeHandle bad[] = {0, destroyed, 0x1FFFFFFF, NativeHandle{1} << 32 | destroyed};
  ::testing::internal::CaptureStderr();
  for (NativeHandle handle : bad) {
    EXPECT_EQ(backend.GetWindowRect(handle), std::nullopt) << handle;
    EXPECT_FALSE(backend.SetParent(window, handle)) << handle;
  }
  // Xlib's default error handler prints to stderr and exits the process, so an empty capture shows
  // that no failed lookup got that far.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(backend.HandleOf(window) != 0, true);
}

TEST_F(HostWindow, EmbeddedWindowFillsTheHostAndIsVisibleOnlyWithIt) {
  const Window host = MakeWindow(100, 50, 320, 240, true);
  X11Backend backend{Connect()};
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 1280, 800}, "Form6", {255, 255, 255, 0}, true, &events});
  // Creating a window does not show it; this makes the later true answer the result of ShowWindow.
  EXPECT_FALSE(backend.IsWindowVisible(window));
  ASSERT_TRUE(backend.SetParent(window, host));
  backend.ShowWindow(window, true);
  ASSERT_TRUE(PumpUntil(backend, [&] { return backend.IsWindowVisible(window); }));
  // The window was created as 1280 by 800 at the origin, so this rectangle, equal to the host's,
  // can only come from embedding.
  EXPECT_EQ(backend.GetWindowRect(backend.HandleOf(window)), (Rect{100, 50, 420, 290}));
  Window root = None, parent = None, *children = nullptr;
  unsigned int count = 0;
  // The parent is read from the server's window tree, not from the backend's own account; the
  // child list comes along and has to be freed.
  XQueryTree(desktop_, Window(backend.HandleOf(window)), &root, &parent, &children, &count);
  if (children) XFree(children);
  EXPECT_EQ(parent, host);

  XUnmapWindow(desktop_, host);
  // The sync makes the server process the unmap before the backend is asked; no events are pumped
  // in between.
  XSync(desktop_, False);
  EXPECT_FALSE(backend.IsWindowVisible(window)) << "hidden with its host";
  XMapWindow(desktop_, host);
  XSync(desktop_, False);
  EXPECT_TRUE(backend.IsWindowVisible(window));
  // Hiding the host must not be taken for its destruction, which does ask to close.
  EXPECT_EQ(events.Count("close"), 0);
}

TEST_F(HostWindow, HostDestroyedUnderThePreviewAsksToCloseWithoutErrors) {
  const Window host = MakeWindow(100, 50, 320, 240, true);
  X11Backend backend{Connect()};
  RecordedEvents events;
  const WindowId window = backend.CreateWindow(WindowParams{Rect{0, 0, 320, 240}, "Form6", {255, 255, 255, 0}, true, &events});
  ASSERT_TRUE(backend.SetParent(window, host));
  backend.ShowWindow(window, true);
  ASSERT_TRUE(PumpUntil(backend, [&] { return backend.IsWindowVisible(window); }));
  const Surface surface = backend.AcquireFrame(window).surface;
  ASSERT_EQ(surface.width, 320);

  ::testing::internal::CaptureStderr();
  // The server destroys subwindows with their parent, so the embedded window goes too while the
  // backend still holds its id.
  XDestroyWindow(desktop_, host);
  XSync(desktop_, False);
  // What the saver may still do before it hears of it: none of it is an error.
  backend.Present(window, Rect{0, 0, 320, 240});
  ASSERT_TRUE(PumpUntil(backend, [&] { return events.Count("close") > 0; }));
  EXPECT_FALSE(backend.IsWindowVisible(window));
  // The id stays usable after the close request, up to and including DestroyWindow, though its X
  // window is already gone.
  backend.Present(window, Rect{0, 0, 320, 240});
  backend.SetCursor(window, Cursor::Default);
  backend.DestroyWindow(window);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace vorlendaze::platform::x11::testing
