#include "programs/linux/idle/run_on_idle.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/dbus/screensaver_inhibit_service.h"
#include "platform/dbus/desktop_inhibitors.h"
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
  // the desktop has no one answering it, the watcher does. Where the desktop keeps inhibitors
  // itself (GNOME's session manager, KDE's power management; their own answers to that name
  // pass them on there), those count too.
  std::vector<std::unique_ptr<platform::InhibitorSource>> inhibitors;
  std::string notes = "idle time: " + source->Name(), note;
  if (auto service = platform::dbus::ScreenSaverInhibitService::Claim(note)) inhibitors.push_back(std::move(service));
  notes += "; " + note;
  for (auto watch : {platform::dbus::WatchSessionManagerInhibitors, platform::dbus::WatchPowerDevilInhibitors}) {
    note.clear();
    if (auto kept = watch(note)) inhibitors.push_back(std::move(kept));
    if (!note.empty()) notes += "; " + note;
  }
  std::printf("vorlendaze: the show mode starts after %llds without input (%s)\n",
              static_cast<long long>(options.idle_time.count()), notes.c_str());
  std::fflush(stdout);

  std::vector<std::string> saver_arguments;
  if (options.picture) saver_arguments = {"--picture", *options.picture};
  SaverProcess saver(saver_arguments);
  IdleWatcher watcher(saver, options.idle_time);
  for (;;) {
    // Inhibitors first: an idle report read with a new one must not start the saver.
    std::erase_if(inhibitors, [](const auto& inhibitor) { return !inhibitor->Process(); });  // gone: holds nothing
    watcher.SetInhibited(std::any_of(inhibitors.begin(), inhibitors.end(),
                                     [](const auto& inhibitor) { return inhibitor->Inhibited(); }),
                         WatchClock::now());
    if (!source->Dispatch(watcher)) break;  // the session has ended
    watcher.Tick(WatchClock::now());
    saver.Collect();

    std::vector<pollfd> fds = {{signals.Fd(), POLLIN, 0}, {source->Fd(), POLLIN, 0}};
    if (saver.Fd() >= 0) fds.push_back({saver.Fd(), POLLIN, 0});
    int timeout = MillisecondsUntil(watcher.Due());
    if (saver.Running() && saver.Fd() < 0) timeout = Earliest(timeout, 250);  // no pidfd: looked at
    for (const auto& inhibitor : inhibitors) {
      fds.push_back({inhibitor->Fd(), inhibitor->Events(), 0});
      timeout = Earliest(timeout, inhibitor->TimeoutMs());
    }
    if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) break;
    if (signals.Take()) break;
  }
  saver.End();
  return 0;
}

}  // namespace vorlendaze::idle
