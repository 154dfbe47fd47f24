// The one X connection: opening it, the atoms we use, and catching protocol errors.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <string>

#include "engine/pixels.h"

namespace vorlendaze::platform::x11 {

struct Atoms {
  Atom net_wm_window_type = None;
  Atom net_wm_window_type_dock = None;
  Atom net_wm_name = None;
  Atom utf8_string = None;
  Atom wm_protocols = None;
  Atom wm_delete_window = None;
  Atom net_wm_pid = None;
};

// Opens the display named by $DISPLAY and routes its errors through our handlers; nullptr with
// a one-line reason ("cannot open display ...") when there is none.
Display* OpenDisplay(std::string& error);

Atoms InternAtoms(Display* display);

// The pixel value of a colour in a colormap (white when it cannot be had).
unsigned long AllocatePixel(Display* display, Colormap colormap, TRGB32 colour);

// Catches X protocol errors of the requests sent while it lives, instead of reporting them.
// Used around every request on a window we do not own (host windows, docks), which another
// client may destroy at any moment. Errors outside a trap are reported on stderr and
// otherwise ignored: none of them is worth ending the program (and leaving the panel hidden).
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Waits until the server has answered everything sent so far; true when none of the
  // trapped requests failed.
  bool Succeeded();
  // The first trapped error's code (Success when none); valid after Succeeded().
  int ErrorCode() const { return error_code_; }

 private:
  friend int HandleXError(Display*, XErrorEvent*);
  Display* display_;
  unsigned long first_serial_;
  unsigned long synced_before_ = 0;  // NextRequest() right after our last XSync
  int error_code_ = Success;
  ErrorTrap* outer_;
};

// Lets the requests with serials first..last fail quietly when their window or drawable is
// gone: requests whose errors are expected at times and harmless, but which we do not wait
// for (a put into a window that may be gone; Xlib may split one put into several requests).
// Any other error of theirs is said, once per error and request.
void MayFailQuietly(Display* display, unsigned long first, unsigned long last);

// Runs `on_lost` when the connection to the server breaks (server gone, client killed).
// It must not return into Xlib: the handler ends the process after it with status 1.
void OnConnectionLost(std::function<void()> on_lost);

}  // namespace vorlendaze::platform::x11
