// An idle source on a virtual clock, for tests: the test says when input comes, holds or
// releases an inhibitor the desktop applies itself (as a compositor or the X server does), and
// moves time on; the source reports Idled once the idle time has passed without input, and
// Resumed on the first input after that, each on the next Dispatch.
#pragma once

#include <chrono>
#include <vector>

#include "platform/idle_source.h"

namespace vorlendaze::platform::headless {

class HeadlessIdleSource : public IdleSource {
 public:
  using Clock = std::chrono::steady_clock;
  explicit HeadlessIdleSource(std::chrono::milliseconds idle_time);

  Clock::time_point Now() const { return now_; }
  void AdvanceBy(std::chrono::milliseconds time);
  void Input();
  // While held, idle time does not count; it counts from the release on.
  void HoldInhibitor(bool held);
  // The desktop goes away: the next Dispatch says so.
  void End() { ended_ = true; }

  std::string Name() const override { return "headless"; }
  int Fd() const override { return -1; }
  bool Dispatch(IdleListener& listener) override;

 private:
  enum class Said { Idled, Resumed };
  std::chrono::milliseconds idle_time_;
  Clock::time_point now_{};
  Clock::time_point last_input_{};
  bool idle_ = false;
  bool inhibited_ = false;
  bool ended_ = false;
  std::vector<Said> pending_;
};

}  // namespace vorlendaze::platform::headless
