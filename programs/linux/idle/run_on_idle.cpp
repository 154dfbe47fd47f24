#include "programs/linux/idle/run_on_idle.h"

#include <poll.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dbus/screensaver_inhibit_service.h"
#include "platform/posix/posix_signals.h"
#include "programs/linux/idle/desktop_idle_source.h"
#include "programs/linux/idle/idle_watcher.h"
#include "programs/linux/idle/saver_process.h"
#include "programs/linux/idle/session_lock.h"

namespace vorlendaze::idle {

namespace {

int MillisecondsUntil(std::optional<WatchClock::time_point> due) {
  if (!due) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - WatchClock::now()).count();
  return left < 0 ? 0 : int(left);
}

int Earliest(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

}  // namespace

int RunOnIdle(const OnIdleOptions& options) {
  auto& signals = platform::posix::TerminationSignals::OfProcess();
  std::string error;
  if (!TakeSessionLock(std::getenv("XDG_RUNTIME_DIR"), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), error)) {
    std::fprintf(stderr, "vorlendaze: --on-idle: %s\n", error.c_str());
    return 1;
  }
  auto source = MakeDesktopIdleSource(options.idle_time, error);
  if (!source) {
    std::fprintf(stderr, "vorlendaze: --on-idle: %s\n", error.c_str());
    return 1;
  }
  // Programs that ask the desktop not to start a saver (browsers, players) ask this name; where
  // the desktop has no one answering it, the watcher does.
  std::string inhibit_note;
  auto inhibit_service = platform::dbus::ScreenSaverInhibitService::Claim(inhibit_note);
  std::printf("vorlendaze: the show mode starts after %llds without input (idle time: %s; %s)\n",
              static_cast<long long>(options.idle_time.count()), source->Name().c_str(), inhibit_note.c_str());
  std::fflush(stdout);

  std::vector<std::string> saver_arguments;
  if (options.picture) saver_arguments = {"--picture", *options.picture};
  SaverProcess saver(saver_arguments);
  IdleWatcher watcher(saver, options.idle_time);
  for (;;) {
    if (!source->Dispatch(watcher)) break;  // the session has ended
    if (inhibit_service) {
      if (!inhibit_service->Process()) inhibit_service.reset();  // the session bus has ended
      else watcher.SetInhibited(inhibit_service->Inhibited(), WatchClock::now());
    }
    watcher.Tick(WatchClock::now());
    saver.Collect();

    std::vector<pollfd> fds = {{signals.Fd(), POLLIN, 0}, {source->Fd(), POLLIN, 0}};
    if (saver.Fd() >= 0) fds.push_back({saver.Fd(), POLLIN, 0});
    int timeout = MillisecondsUntil(watcher.Due());
    if (saver.Running() && saver.Fd() < 0) timeout = Earliest(timeout, 250);  // no pidfd: looked at
    if (inhibit_service) {
      fds.push_back({inhibit_service->Fd(), inhibit_service->Events(), 0});
      timeout = Earliest(timeout, inhibit_service->TimeoutMs());
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    if (signals.Take()) break;
  }
  saver.End();
  return 0;
}

}  // namespace vorlendaze::idle
