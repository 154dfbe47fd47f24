// The X11 backend as the promises suite drives it: a connection of the driver's own plays the
// user (XTEST keys, pointer warps) and the other programs (a dock window as the taskbar, plain
// windows as hosts) and reads the screen back.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <optional>
#include <string>
#include <stdexcept>

#include "platform/x11/x11_backend.h"
#include "tests/backend/backend_driver.h"

namespace vorlendaze::platform::testing {
namespace {

class X11Driver : public BackendDriver {
 public:
  X11Driver() : user_(XOpenDisplay(nullptr)) {
    if (user_ == nullptr) throw std::runtime_error("the promises suite needs an X server ($DISPLAY)");
    MakeDock();
    std::string error;
    Display* display = x11::OpenDisplay(error);
    if (display == nullptr) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
    backend_.emplace(display);
  }
  ~X11Driver() override {
    backend_.reset();
    XCloseDisplay(user_);  // takes the dock and the hosts along
  }

  platform::Backend& Backend() override { return *backend_; }
  void MovePointer(Point screen) override {
    XWarpPointer(user_, None, DefaultRootWindow(user_), 0, 0, 0, 0, screen.x, screen.y);
    XSync(user_, False);
  }
  void PressKey() override {
    const ::KeyCode code = XKeysymToKeycode(user_, XK_a);
    XTestFakeKeyEvent(user_, code, True, CurrentTime);
    XTestFakeKeyEvent(user_, code, False, CurrentTime);
    XSync(user_, False);
  }
  NativeHandle MakeHost(const Rect& screen) override {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(user_, DefaultScreen(user_));
    attributes.override_redirect = True;
    const Window host = XCreateWindow(user_, DefaultRootWindow(user_), screen.left, screen.top,
                                      unsigned(screen.Width()), unsigned(screen.Height()), 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    XMapWindow(user_, host);
    XSync(user_, False);
    return host;
  }
  void ShowHost(NativeHandle host, bool visible) override {
    if (visible) {
      XMapWindow(user_, Window(host));
    } else {
      XUnmapWindow(user_, Window(host));
    }
    XSync(user_, False);
  }
  void DestroyHost(NativeHandle host) override {
    XDestroyWindow(user_, Window(host));
    XSync(user_, False);
  }
  bool TaskbarOnScreen() override {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(user_, dock_, &attributes) && attributes.map_state == IsViewable;
  }
  std::uint32_t ScreenPixel(Point screen) override {
    XSync(backend_->XDisplay(), False);  // presenting does not wait for the server
    XImage* image = XGetImage(user_, DefaultRootWindow(user_), screen.x, screen.y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0u;
    XColor colour{};
    colour.pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    XQueryColor(user_, DefaultColormap(user_, DefaultScreen(user_)), &colour);
    return std::uint32_t(colour.red >> 8) << 16 | std::uint32_t(colour.green >> 8) << 8 | (colour.blue >> 8);
  }

 private:
  // A panel as the desktop's would be: a mapped window of type DOCK along the bottom.
  void MakeDock() {
    const int width = DisplayWidth(user_, DefaultScreen(user_)), height = DisplayHeight(user_, DefaultScreen(user_));
    dock_ = XCreateSimpleWindow(user_, DefaultRootWindow(user_), 0, height - 30, unsigned(width), 30, 0, 0, 0);
    const Atom type = XInternAtom(user_, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock_type = XInternAtom(user_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(user_, dock_, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock_type), 1);
    XMapWindow(user_, dock_);
    XSync(user_, False);
  }

  Display* user_;
  Window dock_ = None;
  std::optional<x11::X11Backend> backend_;
};

}  // namespace

std::unique_ptr<BackendDriver> MakeBackendDriver() { return std::make_unique<X11Driver>(); }

}  // namespace vorlendaze::platform::testing
