// A stand-in for the desktop's screen-saver settings dialog: one window for a preview to live
// in, 400 × 300 at (300, 200) unless told otherwise. Prints its window id in decimal, then
// stays until killed.
//   x11_preview_host [WIDTH HEIGHT [X Y]]
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const auto number = [&](int at, int otherwise) { return argc > at ? std::atoi(argv[at]) : otherwise; };
  const unsigned width = unsigned(number(1, 400)), height = unsigned(number(2, 300));
  const int x = number(3, 300), y = number(4, 200);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_preview_host: cannot open display\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window host = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, width, height, 0,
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
