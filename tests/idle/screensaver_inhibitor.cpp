// A program that asks the desktop not to start a saver, as browsers and video players do:
// org.freedesktop.ScreenSaver.Inhibit on the session bus. Prints the cookie, then holds it
// until its standard input ends, when it calls UnInhibit (and prints "released") and stays
// on the bus until killed; killed before that, it leaves the bus still holding the cookie.
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>

int main() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    std::fprintf(stderr, "screensaver_inhibitor: no session bus\n");
    return 1;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  uint32_t cookie = 0;
  if (sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                         "Inhibit", &error, &reply, "ss", "screensaver_inhibitor", "a video plays") < 0 ||
      sd_bus_message_read(reply, "u", &cookie) < 0) {
    std::fprintf(stderr, "screensaver_inhibitor: Inhibit: %s\n", error.message ? error.message : "no answer");
    return 1;
  }
  sd_bus_message_unref(reply);
  std::printf("%u\n", cookie);
  std::fflush(stdout);
  char byte;
  while (read(0, &byte, 1) > 0) {
  }
  if (sd_bus_call_method(bus, "org.freedesktop.ScreenSaver", "/ScreenSaver", "org.freedesktop.ScreenSaver", "UnInhibit",
                         &error, nullptr, "u", cookie) < 0) {
    std::fprintf(stderr, "screensaver_inhibitor: UnInhibit: %s\n", error.message ? error.message : "no answer");
    return 1;
  }
  std::printf("released\n");
  std::fflush(stdout);
  pause();
}
