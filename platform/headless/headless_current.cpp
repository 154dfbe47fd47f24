// The headless desktop as the linked backend: tests install their own with SetBackend.
#include "platform/headless/headless_desktop.h"

namespace vorlendaze::platform {
namespace {

Backend* installed = nullptr;

}  // namespace

Backend& CurrentBackend() {
  if (installed != nullptr) return *installed;
  static headless::HeadlessDesktop desktop;
  return desktop;
}

void SetBackend(Backend* backend) { installed = backend; }

}  // namespace vorlendaze::platform
