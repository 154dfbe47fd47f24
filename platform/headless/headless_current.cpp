// The headless desktop as the linked backend; tests usually install their own with SetBackend.
#include "platform/headless/headless_desktop.h"

namespace vorlendaze::platform {

Backend& LinkedBackend() {
  static headless::HeadlessDesktop desktop;
  return desktop;
}

}  // namespace vorlendaze::platform
