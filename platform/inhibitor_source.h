// What holds the saver back on the session bus apart from the idle source's own inhibitors:
// org.freedesktop.ScreenSaver's cookies where the watcher answers that name, and the session
// manager's idle inhibitors (GNOME's org.gnome.SessionManager). The watcher waits on each one's
// descriptor with the others and starts no saver while any says it is inhibited.
#pragma once

namespace vorlendaze::platform {

class InhibitorSource {
 public:
  virtual ~InhibitorSource() = default;
  // What is waited on: the descriptor, its poll events, and milliseconds until Process is due
  // anyway (-1: not).
  virtual int Fd() const = 0;
  virtual short Events() const = 0;
  virtual int TimeoutMs() const = 0;
  // Handles what came; false when the source has gone (the bus, or the one who answered).
  virtual bool Process() = 0;
  virtual bool Inhibited() const = 0;
};

}  // namespace vorlendaze::platform
