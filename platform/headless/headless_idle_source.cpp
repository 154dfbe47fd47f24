/*
 * Turns steps of virtual time and input into queued reports, which Dispatch delivers in the order
 * they arose.
 */
#include "platform/headless/headless_idle_source.h"

namespace vorlendaze::platform::headless {

HeadlessIdleSource::HeadlessIdleSource(std::chrono::milliseconds idle_time) : idle_time_(idle_time) {}

void HeadlessIdleSource::AdvanceBy(std::chrono::milliseconds time) {
  now_ += time;
  // With an idle time of 5 s and input at 2 s, reaching 7 s queues one Idled.
  if (!idle_ && !inhibited_ && now_ - last_input_ >= idle_time_) {
    idle_ = true;
    pending_.push_back(Said::Idled);
  }
}

void HeadlessIdleSource::Input() {
  last_input_ = now_;
  if (!idle_) return;
  idle_ = false;
  pending_.push_back(Said::Resumed);
}

void HeadlessIdleSource::HoldInhibitor(bool held) {
  if (inhibited_ == held) return;
  inhibited_ = held;
  if (!held) last_input_ = now_;  // as the compositors do: the idle time counts from the release
}

bool HeadlessIdleSource::Dispatch(IdleListener& listener) {
  std::vector<Said> said;
  // Emptied before the calls, so a report queued by a listener waits for the next Dispatch.
  said.swap(pending_);
  for (Said s : said) s == Said::Idled ? listener.Idled() : listener.Resumed();
  return !ended_;
}

}  // namespace vorlendaze::platform::headless
