// The backend of programs linked with the X11 library.
#include "platform/x11/x11_backend.h"

namespace vorlendaze::platform {

Backend& LinkedBackend() {
  // Destroyed at exit, which maps the panel again on every way out through exit() or a
  // return from main().
  static x11::X11Backend linked;
  return linked;
}

}  // namespace vorlendaze::platform
