#include "platform/x11/x11_idle_source.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace vorlendaze::platform::x11 {

namespace {

struct ScreenSaverSettings {
  int timeout = 0, interval = 0, prefer_blanking = 0, allow_exposures = 0;
  bool operator==(const ScreenSaverSettings&) const = default;
};

ScreenSaverSettings SettingsOf(Display* display) {
  ScreenSaverSettings s;
  XGetScreenSaver(display, &s.timeout, &s.interval, &s.prefer_blanking, &s.allow_exposures);
  return s;
}

void Apply(Display* display, const ScreenSaverSettings& s) {
  XSetScreenSaver(display, s.timeout, s.interval, s.prefer_blanking, s.allow_exposures);
}

// XScreenSaver marks the window it listens on with _SCREENSAVER_VERSION, a child of a root.
bool XScreenSaverRuns(Display* display) {
  const Atom version = XInternAtom(display, "_SCREENSAVER_VERSION", True);
  if (version == None) return false;
  for (int screen = 0; screen < ScreenCount(display); ++screen) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, RootWindow(display, screen), &root, &parent, &children, &count)) continue;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, children[i], version, 0, 0, False, XA_STRING, &type, &format, &items, &after,
                             &data) == Success)
        found = type != None;
      if (data) XFree(data);
    }
    if (children) XFree(children);
    if (found) return true;
  }
  return false;
}

class X11IdleSource : public IdleSource {
 public:
  X11IdleSource(Display* display, int event_base, std::chrono::seconds idle_time) : display_(display), event_base_(event_base) {
    // Xlib's own handler would end the process before the exit handler is asked.
    XSetIOErrorHandler([](Display*) { return 0; });
    XSetIOErrorExitHandler(display_, &X11IdleSource::ServerGone, this);
    found_ = SettingsOf(display_);
    // The server draws nothing itself (no blanking, no pattern): the saver is what shows.
    ours_ = {int(idle_time.count()), 0, DontPreferBlanking, DontAllowExposures};
    Apply(display_, ours_);
    // The count starts now, also when the server's saver is already on (a watcher started
    // again after one ended while idle): only input would end that, and no idle would follow.
    XResetScreenSaver(display_);
    for (int screen = 0; screen < ScreenCount(display_); ++screen)
      XScreenSaverSelectInput(display_, RootWindow(display_, screen), ScreenSaverNotifyMask);
    XFlush(display_);
  }
  ~X11IdleSource() override {
    if (!gone_) {  // a server that has gone has nothing to put back
      XSync(display_, False);
      if (SettingsOf(display_) == ours_) Apply(display_, found_);
    }
    XCloseDisplay(display_);
  }

  std::string Name() const override { return "MIT-SCREEN-SAVER"; }
  int Fd() const override { return ConnectionNumber(display_); }
  bool Dispatch(IdleListener& listener) override {
    while (!gone_ && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != event_base_ + ScreenSaverNotify) continue;
      const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
      if (notify.state == ScreenSaverOn) listener.Idled();
      if (notify.state == ScreenSaverOff) listener.Resumed();
    }
    if (!gone_) XFlush(display_);
    return !gone_;
  }

 private:
  // The connection is lost (the session's server has ended): Xlib's calls return from now on
  // instead of ending the process (closing the display only frees it), and Dispatch says the
  // desktop is gone.
  static void ServerGone(Display*, void* self) { static_cast<X11IdleSource*>(self)->gone_ = true; }

  Display* display_;
  int event_base_;
  ScreenSaverSettings found_, ours_;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> MakeX11IdleSource(std::chrono::seconds idle_time, bool& server_reached, std::string& error) {
  server_reached = false;
  if (idle_time.count() > 32767) {
    error = "the X server's screen-saver timer goes up to 32767 s (9h 6m 7s)";
    return nullptr;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    error = "cannot open the X display \"" + std::string(XDisplayName(nullptr)) + "\"";
    return nullptr;
  }
  server_reached = true;
  int event_base = 0, error_base = 0;
  if (!XScreenSaverQueryExtension(display, &event_base, &error_base)) {
    XCloseDisplay(display);
    error = "the X server has no MIT-SCREEN-SAVER extension to tell idle time";
    return nullptr;
  }
  if (XScreenSaverRuns(display)) {
    XCloseDisplay(display);
    error = "XScreenSaver is running: let it start vorlendaze as its display mode "
            "(vorlendaze --add-to-xscreensaver) instead of --on-idle";
    return nullptr;
  }
  return std::make_unique<X11IdleSource>(display, event_base, idle_time);
}

}  // namespace vorlendaze::platform::x11
