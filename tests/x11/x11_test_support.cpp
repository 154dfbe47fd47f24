/*
 * Gives the tests a second X client, desktop_, which makes windows, moves the pointer and reads
 * the screen while the backend under test runs on its own connection from Connect. desktop_ lives
 * from SetUp to TearDown. Helpers that make windows or move the pointer end in XSync, so the
 * server has carried out the change before the backend is pumped or a state is read.
 */
#include "x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

#include "tests/support/pump.h"

namespace vorlendaze::platform::x11::testing {

void X11Test::SetUp() {
  desktop_ = XOpenDisplay(nullptr);
  ASSERT_NE(desktop_, nullptr) << "these tests need an X server ($DISPLAY)";
}

void X11Test::TearDown() {
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so desktop_ may be null here.
  if (desktop_) XCloseDisplay(desktop_);  // takes every window the test made along
}

Display* X11Test::Connect() {
  std::string error;
  Display* display = OpenDisplay(error);
  if (display == nullptr) {
    ADD_FAILURE() << error;
    std::abort();  // nothing of the test can run without one
  }
  return display;
}

bool X11Test::PumpUntil(X11Backend& backend, const std::function<bool()>& done, int timeout_ms) {
  return vorlendaze::testing::PumpUntil(backend, done, timeout_ms);
}

void X11Test::PumpFor(X11Backend& backend, int ms) { vorlendaze::testing::PumpFor(backend, ms); }

Window X11Test::MakeWindow(int x, int y, int width, int height, bool mapped) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(desktop_, DefaultScreen(desktop_));
  // Keeps a window manager from intercepting the map request, so the window appears where it was
  // asked for.
  attributes.override_redirect = True;
  const Window window = XCreateWindow(desktop_, DefaultRootWindow(desktop_), x, y, unsigned(width),
                                      unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWOverrideRedirect, &attributes);
  if (mapped) XMapWindow(desktop_, window);
  XSync(desktop_, False);
  return window;
}

Window X11Test::MakeDock(bool mapped, bool framed) {
  Window parent = DefaultRootWindow(desktop_);
  if (framed) {
    parent = MakeWindow(0, 770, 1280, 30, true);
  }
  const Window dock = XCreateSimpleWindow(desktop_, parent, 0, framed ? 0 : 770, 1280, 30, 0, 0, 0);
  const Atom type = XInternAtom(desktop_, "_NET_WM_WINDOW_TYPE", False);
  // The dock type comes second in the list, so a search that looked at the first atom alone would
  // miss this window.
  const Atom types[] = {XInternAtom(desktop_, "_NET_WM_WINDOW_TYPE_NORMAL", False),
                        XInternAtom(desktop_, "_NET_WM_WINDOW_TYPE_DOCK", False)};
  XChangeProperty(desktop_, dock, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(types), 2);
  if (mapped) XMapWindow(desktop_, dock);
  XSync(desktop_, False);
  return dock;
}

namespace {
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }
}  // namespace

int X11Test::MapState(Window window) {
  XSync(desktop_, False);
  // Xlib's default handler exits the process on an error such as BadWindow. The sync before the
  // swap leaves earlier errors to the previous handler; the one after the query brings in its own
  // errors before that handler returns.
  auto previous = XSetErrorHandler(IgnoreErrors);
  XWindowAttributes attributes{};
  const Status ok = XGetWindowAttributes(desktop_, window, &attributes);
  XSync(desktop_, False);
  XSetErrorHandler(previous);
  // -1 stands for a window that is gone and equals none of the map states.
  return ok ? attributes.map_state : -1;
}

bool X11Test::WaitForMapState(Window window, int state, int timeout_ms) {
  // Counts the sleeps, not the time MapState takes: a timeout of 30 checks at 0, 10 and 20, then
  // once more after the last sleep.
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (MapState(window) == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return MapState(window) == state;
}

void X11Test::WarpPointer(int root_x, int root_y) {
  XWarpPointer(desktop_, None, DefaultRootWindow(desktop_), 0, 0, 0, 0, root_x, root_y);
  XSync(desktop_, False);
}

unsigned long X11Test::RootPixel(int x, int y) {
  XImage* image = XGetImage(desktop_, DefaultRootWindow(desktop_), x, y, 1, 1, AllPlanes, ZPixmap);
  // Has bits above the low 24, so it matches no colour returned below.
  if (!image) return ~0ul;
  XColor colour{};
  colour.pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  XQueryColor(desktop_, DefaultColormap(desktop_, DefaultScreen(desktop_)), &colour);
  // XQueryColor gives 16 bits per channel and the high byte is kept: green 0xC8C8 alone becomes
  // 0x00C800.
  return (unsigned long)(colour.red >> 8) << 16 | (unsigned long)(colour.green >> 8) << 8 | (colour.blue >> 8);
}

}  // namespace vorlendaze::platform::x11::testing
