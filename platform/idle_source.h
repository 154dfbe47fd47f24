// What a desktop says about its user's idleness, for the watcher that starts the saver: one
// implementation per desktop (X11's screen-saver timer, Wayland's idle notifications, GNOME's
// idle monitor over D-Bus) and a headless one on a virtual clock for tests. Each counts the
// idle time the watcher asked for itself, and applies the inhibitors its desktop applies (a
// Wayland compositor's idle inhibitors, X11's XScreenSaverSuspend): while one is held, it does
// not report idle at all.
#pragma once

#include <string>

namespace vorlendaze::platform {

class IdleListener {
 public:
  virtual ~IdleListener() = default;
  // The user has given no input for the idle time.
  virtual void Idled() = 0;
  // Input again after Idled.
  virtual void Resumed() = 0;
};

class IdleSource {
 public:
  virtual ~IdleSource() = default;
  // What the idle time comes from, for the watcher's messages ("MIT-SCREEN-SAVER", ...).
  virtual std::string Name() const = 0;
  // Readable when the desktop has said something; -1 when nothing is to be waited on.
  virtual int Fd() const = 0;
  // Reads what the desktop said and tells `listener`, then sends what is to be sent, so the
  // watcher may wait on Fd() again. False when the desktop is gone (the session has ended).
  virtual bool Dispatch(IdleListener& listener) = 0;
};

}  // namespace vorlendaze::platform
