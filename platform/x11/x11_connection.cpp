/*
 * Opens the X connection and decides what becomes of its failures. Xlib reports a failed request
 * later, through one handler for the whole process, so HandleXError sorts errors by request
 * serial: first to a matching ErrorTrap, innermost first, then to the ranges given to
 * MayFailQuietly, else to a written line. A lost connection runs the function left by
 * OnConnectionLost, then ends the process.
 */
#include "platform/x11/x11_connection.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <unistd.h>

#include "platform/posix/posix_error_line.h"

namespace vorlendaze::platform::x11 {

namespace {

ErrorTrap* innermost_trap = nullptr;
// Serials of requests allowed to fail quietly; the oldest are forgotten first.
constexpr std::size_t kQuietSerials = 64;
struct SerialRange {
  unsigned long first = 0, last = 0;
};
SerialRange quiet_serials[kQuietSerials] = {};
std::size_t next_quiet = 0;
std::function<void()> connection_lost;

int HandleIOError(Display*) {
  posix::WriteErrorLine("lost the connection to the X server");
  if (connection_lost) {
    // Moved out before it runs: should another connection break meanwhile, the handler finds
    // nothing to call and goes straight to the exit.
    auto on_lost = std::move(connection_lost);
    connection_lost = nullptr;
    on_lost();
  }
  // Xlib cannot continue after this; static destructors would talk to the dead connection.
  _exit(1);
}

}  // namespace

int HandleXError(Display* display, XErrorEvent* error) {
  for (ErrorTrap* trap = innermost_trap; trap; trap = trap->outer_) {
    // A trap begun at serial 120 takes an error for 120 or later and leaves one for 119 to the
    // trap around it.
    if (trap->display_ == display && error->serial >= trap->first_serial_) {
      if (trap->error_code_ == Success) trap->error_code_ = error->error_code;
      return 0;
    }
  }
  // A window gone under a put is nothing to say; any other failure there (BadMatch: nothing
  // shown) is, once per kind.
  const bool vanished = error->error_code == BadWindow || error->error_code == BadDrawable;
  for (const SerialRange& range : quiet_serials) {
    // A first of 0 marks a slot not filled yet.
    if (range.first == 0 || error->serial < range.first || error->serial > range.last) continue;
    if (vanished) return 0;
    static std::set<std::pair<int, int>> said;
    if (!said.insert({error->error_code, error->request_code}).second) return 0;
  }
  char text[256];
  XGetErrorText(display, error->error_code, text, sizeof text);
  char line[512];
  std::snprintf(line, sizeof line, "X error: %s (request %d.%d, resource 0x%lx)", text, error->request_code,
                error->minor_code, error->resourceid);
  posix::WriteErrorLine(line);
  return 0;
}

Display* OpenDisplay(std::string& error) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    error = "cannot open display: DISPLAY is not set";
    return nullptr;
  }
  Display* display = XOpenDisplay(name);
  if (!display) {
    error = "cannot open display \"" + std::string(name) + "\"";
    return nullptr;
  }
  XSetErrorHandler(HandleXError);
  XSetIOErrorHandler(HandleIOError);
  return display;
}

Atoms InternAtoms(Display* display) {
  const char* names[] = {"_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_NAME",
                         "UTF8_STRING", "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PID"};
  // Atoms is filled by position, so a name added or moved above must be matched below and in the
  // count of 7.
  Atom atoms[7] = {};
  XInternAtoms(display, const_cast<char**>(names), 7, False, atoms);
  return Atoms{atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5], atoms[6]};
}

ErrorTrap::ErrorTrap(Display* display)
    : display_(display), first_serial_(NextRequest(display)), outer_(innermost_trap) {
  innermost_trap = this;
}

ErrorTrap::~ErrorTrap() {
  // Errors of trapped requests may still be on their way: collect them before letting go.
  if (NextRequest(display_) != synced_before_) XSync(display_, False);
  innermost_trap = outer_;
}

bool ErrorTrap::Succeeded() {
  XSync(display_, False);
  // Read after the sync: while the next serial is still this one, nothing was sent since and the
  // destructor spares its round trip.
  synced_before_ = NextRequest(display_);
  return error_code_ == Success;
}

void MayFailQuietly(Display*, unsigned long first, unsigned long last) {
  quiet_serials[next_quiet] = SerialRange{first, last};
  next_quiet = (next_quiet + 1) % kQuietSerials;
}

// Replaces the function set before; nullptr clears it, needed before an object it captured goes
// away.
void OnConnectionLost(std::function<void()> on_lost) { connection_lost = std::move(on_lost); }

}  // namespace vorlendaze::platform::x11
