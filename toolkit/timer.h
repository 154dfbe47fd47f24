// A timer that calls OnTimer every Interval milliseconds while Enabled, from the event loop.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/controls.h"
#include "toolkit/types.h"

namespace vorlendaze::toolkit {

class TTimer : public TComponent {
 public:
  TTimer();
  ~TTimer() override;
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  bool Enabled() const { return enabled_; }
  // Enabling starts counting from now; enabling a running timer changes nothing.
  void SetEnabled(bool Value);
  std::uint32_t Interval() const { return interval_; }
  // A new interval starts counting again from now.
  void SetInterval(std::uint32_t Value);

  TNotifyEvent OnTimer;

  // ---- for the application ----
  // When the timer is next due, or nothing while it does not run.
  std::optional<std::uint64_t> Deadline() const;
  // Runs OnTimer when due at now_ms; the next tick is due one interval after this one ran.
  void RunIfDue(std::uint64_t now_ms);

 private:
  void Restart();
  bool enabled_ = true;
  std::uint32_t interval_ = 1000;
  std::uint64_t due_ms_ = 0;
  bool running_handler_ = false;
};

}  // namespace vorlendaze::toolkit
