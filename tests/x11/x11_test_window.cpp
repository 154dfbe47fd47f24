// A window of another client, for the saver's end-to-end runs to put on the desktop:
//   x11_test_window dock X Y W H       a mapped dock window (a panel of our own)
//   x11_test_window popup X Y W H      a mapped override-redirect window (a menu, a tooltip)
//   x11_test_window unmapped X Y W H   an ordinary window that is never mapped
//   x11_test_window grab X Y W H       a popup that holds a pointer grab (a menu) until killed
// Prints the window's id in decimal once it is there, then stays until killed.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: x11_test_window dock|popup|unmapped|grab X Y W H\n");
    return 2;
  }
  const char* kind = argv[1];
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_test_window: cannot open display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  const bool grab = std::strcmp(kind, "grab") == 0;
  attributes.override_redirect = std::strcmp(kind, "popup") == 0 || grab ? True : False;
  attributes.event_mask = StructureNotifyMask;
  const Window window = XCreateWindow(
      display, RootWindow(display, screen), std::atoi(argv[2]), std::atoi(argv[3]), unsigned(std::atoi(argv[4])),
      unsigned(std::atoi(argv[5])), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
  XStoreName(display, window, kind);
  if (std::strcmp(kind, "dock") == 0) {
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display, window, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
  }
  if (std::strcmp(kind, "unmapped") != 0) {
    XMapWindow(display, window);
    for (XEvent event;;) {
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.window == window) break;
    }
  } else {
    XSync(display, False);
  }
  if (grab && XGrabPointer(display, window, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                           CurrentTime) != GrabSuccess) {
    std::fprintf(stderr, "x11_test_window: cannot grab the pointer\n");
    return 1;
  }
  XSync(display, False);
  std::printf("%lu\n", window);
  std::fflush(stdout);
  for (XEvent event;;) XNextEvent(display, &event);
}
