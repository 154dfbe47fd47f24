// What the on-idle watcher decides, apart from how it hears of things: it starts the saver when
// the desktop reports the idle time reached and no inhibitor is held, never while one it
// started still runs. An inhibitor the watcher hears of itself (org.freedesktop.ScreenSaver's
// Inhibit) holds the start back; once released, the idle time counts again from the release,
// as the desktops count it after their own inhibitors.
#pragma once

#include <chrono>
#include <optional>

#include "platform/idle_source.h"

namespace vorlendaze::idle {

using WatchClock = std::chrono::steady_clock;

// Starts the saver's show mode as a process of its own and says whether one still runs.
class SaverLauncher {
 public:
  virtual ~SaverLauncher() = default;
  // False when it could not be started (the launcher has said why).
  virtual bool Start() = 0;
  virtual bool Running() const = 0;
};

class IdleWatcher : public platform::IdleListener {
 public:
  IdleWatcher(SaverLauncher& launcher, std::chrono::milliseconds idle_time);

  void Idled() override;
  void Resumed() override;
  // An inhibitor held or released at `now` (the count of those held went from 0 or to 0).
  void SetInhibited(bool inhibited, WatchClock::time_point now);
  // When Tick is next due: the idle time counted again after a release; nothing: not due.
  std::optional<WatchClock::time_point> Due() const { return recount_end_; }
  void Tick(WatchClock::time_point now);

  bool Idle() const { return idle_; }

 private:
  void StartUnlessRunning();

  SaverLauncher& launcher_;
  std::chrono::milliseconds idle_time_;
  bool idle_ = false;
  bool inhibited_ = false;
  std::optional<WatchClock::time_point> recount_end_;
};

}  // namespace vorlendaze::idle
