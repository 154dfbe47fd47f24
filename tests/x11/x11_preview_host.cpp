// A stand-in for the desktop's screen-saver settings dialog: one 400 × 300 window for a
// preview to live in. Prints its window id in decimal, then stays until killed.
#include <X11/Xlib.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_preview_host: cannot open display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window host = XCreateSimpleWindow(display, RootWindow(display, screen), 300, 200, 400, 300, 0,
                                          BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, host, "preview host");
  XSelectInput(display, host, StructureNotifyMask);
  XMapWindow(display, host);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify && event.xmap.window == host) break;
  }
  std::printf("%lu\n", host);
  std::fflush(stdout);
  for (XEvent event;;) XNextEvent(display, &event);
}
