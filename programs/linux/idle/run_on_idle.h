// `vorlendaze --on-idle TIME [--picture FILE]`: the watcher that stays in the background and
// starts the show mode after TIME without input, waits for it to end and starts it again after
// the next TIME of idleness; never two at once. Ends on SIGTERM, SIGINT and SIGHUP, and when
// the session's desktop goes away, ending a saver it started (which brings the taskbar back).
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vorlendaze::idle {

struct OnIdleOptions {
  std::chrono::seconds idle_time{0};
  std::optional<std::string> picture;
};

// The program's status: 0 once ended by a signal or the session's end; 1 when no desktop
// could tell the idle time (one line on stderr says why).
int RunOnIdle(const OnIdleOptions& options);

}  // namespace vorlendaze::idle
