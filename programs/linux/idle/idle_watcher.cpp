#include "programs/linux/idle/idle_watcher.h"

namespace vorlendaze::idle {

IdleWatcher::IdleWatcher(SaverLauncher& launcher, std::chrono::milliseconds idle_time)
    : launcher_(launcher), idle_time_(idle_time) {}

void IdleWatcher::StartUnlessRunning() {
  if (!launcher_.Running()) launcher_.Start();
}

void IdleWatcher::Idled() {
  idle_ = true;
  if (!inhibited_ && !recount_end_) StartUnlessRunning();
}

// A saver that ended with no input (it failed, or was ended from outside) is not started again
// until the user has been back and gone idle once more: no loop of failing starts.
void IdleWatcher::Resumed() {
  idle_ = false;
  recount_end_.reset();
}

void IdleWatcher::SetInhibited(bool inhibited, WatchClock::time_point now) {
  if (inhibited == inhibited_) return;
  inhibited_ = inhibited;
  recount_end_.reset();
  if (!inhibited_ && idle_) recount_end_ = now + idle_time_;
}

void IdleWatcher::Tick(WatchClock::time_point now) {
  if (!recount_end_ || now < *recount_end_) return;
  recount_end_.reset();
  if (idle_ && !inhibited_) StartUnlessRunning();
}

}  // namespace vorlendaze::idle
