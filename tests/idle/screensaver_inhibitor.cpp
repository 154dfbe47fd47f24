// A program that asks the desktop not to start a saver, as browsers and video players do:
// org.freedesktop.ScreenSaver.Inhibit on the session bus, or with `--session-manager` GNOME's
// org.gnome.SessionManager.Inhibit with the idle flag (what GTK's applications ask). Prints the
// cookie, then holds it until its standard input ends, when it releases it (and prints
// "released") and stays on the bus until killed; killed before that, it leaves the bus still
// holding the cookie.
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

struct Interface {
  const char* service;
  const char* inhibit_path;
  const char* release_path;  // org.freedesktop.ScreenSaver's callers use either path
  const char* interface;
  const char* release;
};

constexpr Interface kScreenSaver = {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "/ScreenSaver",
                                    "org.freedesktop.ScreenSaver", "UnInhibit"};
constexpr Interface kSessionManager = {"org.gnome.SessionManager", "/org/gnome/SessionManager",
                                       "/org/gnome/SessionManager", "org.gnome.SessionManager", "Uninhibit"};
constexpr uint32_t kInhibitIdle = 8;

int Inhibit(sd_bus* bus, const Interface& to, sd_bus_error* error, sd_bus_message** reply) {
  if (&to == &kSessionManager)
    return sd_bus_call_method(bus, to.service, to.inhibit_path, to.interface, "Inhibit", error, reply, "susu",
                              "screensaver_inhibitor", 0u, "a video plays", kInhibitIdle);
  return sd_bus_call_method(bus, to.service, to.inhibit_path, to.interface, "Inhibit", error, reply, "ss",
                            "screensaver_inhibitor", "a video plays");
}

}  // namespace

int main(int argc, char** argv) {
  const Interface& to = argc > 1 && std::strcmp(argv[1], "--session-manager") == 0 ? kSessionManager : kScreenSaver;
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    std::fprintf(stderr, "screensaver_inhibitor: no session bus\n");
    return 1;
  }
  sd_bus_error error = SD_BUS_ERROR_NULL;
  sd_bus_message* reply = nullptr;
  uint32_t cookie = 0;
  if (Inhibit(bus, to, &error, &reply) < 0 || sd_bus_message_read(reply, "u", &cookie) < 0) {
    std::fprintf(stderr, "screensaver_inhibitor: %s.Inhibit: %s\n", to.service, error.message ? error.message : "no answer");
    return 1;
  }
  sd_bus_message_unref(reply);
  std::printf("%u\n", cookie);
  std::fflush(stdout);
  char byte;
  while (read(0, &byte, 1) > 0) {
  }
  if (sd_bus_call_method(bus, to.service, to.release_path, to.interface, to.release, &error, nullptr, "u", cookie) < 0) {
    std::fprintf(stderr, "screensaver_inhibitor: %s.%s: %s\n", to.service, to.release,
                 error.message ? error.message : "no answer");
    return 1;
  }
  std::printf("released\n");
  std::fflush(stdout);
  pause();
}
