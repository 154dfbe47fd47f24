// Holds the X server's screen saver off as a video player does (XScreenSaverSuspend), for the
// on-idle watcher's end-to-end runs: prints "held" once the server has it, then stays until
// killed (the server lifts a client's suspension when its connection closes), or until its
// standard input ends, when it lifts the suspension itself first.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <unistd.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "x11_suspend_saver: cannot open display\n");
    return 1;
  }
  XScreenSaverSuspend(display, True);
  XSync(display, False);
  std::printf("held\n");
  std::fflush(stdout);
  char byte;
  while (read(0, &byte, 1) > 0) {
  }
  XScreenSaverSuspend(display, False);
  XSync(display, False);
  std::printf("released\n");
  std::fflush(stdout);
  pause();
}
