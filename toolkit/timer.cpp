/*
 * Keeps one due time per timer, which the program polls through Deadline and RunIfDue, having been
 * told of the timer at construction.
 */
#include "toolkit/timer.h"

#include "toolkit/program.h"

namespace vorlendaze::toolkit {

TTimer::TTimer() {
  Program().AddTimer(this);
  Restart();
}

TTimer::~TTimer() { Program().RemoveTimer(this); }

void TTimer::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  if (enabled_) Restart();
}

void TTimer::SetInterval(std::uint32_t Value) {
  if (Value == interval_) return;
  interval_ = Value;
  Restart();
}

void TTimer::Restart() { due_ms_ = Backend().NowMs() + interval_; }

std::optional<std::uint64_t> TTimer::Deadline() const {
  if (!enabled_ || interval_ == 0 || !OnTimer) return std::nullopt;
  return due_ms_;
}

void TTimer::RunIfDue(std::uint64_t now_ms) {
  const auto deadline = Deadline();
  // A handler that runs an event loop can get back here; its own timer must not fire inside it.
  if (!deadline || now_ms < *deadline || running_handler_) return;
  // Set before the handler, so a SetInterval inside it is not overwritten.
  due_ms_ = now_ms + interval_;
  running_handler_ = true;
  Program().Guarded([this] { OnTimer(this); });
  running_handler_ = false;
}

}  // namespace vorlendaze::toolkit
