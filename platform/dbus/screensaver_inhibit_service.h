// org.freedesktop.ScreenSaver's Inhibit and UnInhibit on the session bus (what browsers and
// video players call to keep a saver from starting), answered where no one else on the desktop
// answers them. A cookie is held until UnInhibit, or until the program that asked for it leaves
// the bus (a player that crashed inhibits nothing).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/inhibitor_source.h"

struct sd_bus;
struct sd_bus_slot;

namespace vorlendaze::platform::dbus {

class ScreenSaverInhibitService : public InhibitorSource {
 public:
  // Owns the name on the session bus; nothing when there is no session bus or another program
  // owns it. `note` says which, or that the watcher answers, for the watcher's first line.
  static std::unique_ptr<ScreenSaverInhibitService> Claim(std::string& note);
  ~ScreenSaverInhibitService() override;
  ScreenSaverInhibitService(const ScreenSaverInhibitService&) = delete;
  ScreenSaverInhibitService& operator=(const ScreenSaverInhibitService&) = delete;

  int Fd() const override;
  short Events() const override;
  int TimeoutMs() const override;
  // Answers what came; false when the bus is gone.
  bool Process() override;
  bool Inhibited() const override { return !cookies_.empty(); }

  // What the bus's calls do: a new cookie held by `holder` (a unique name), one released, every
  // one of a holder that has left the bus.
  unsigned Hold(const std::string& holder);
  void Release(unsigned cookie) { cookies_.erase(cookie); }
  void ReleaseAllOf(const std::string& holder);

 private:
  explicit ScreenSaverInhibitService(sd_bus* bus);

  sd_bus* bus_;
  sd_bus_slot* objects_[2] = {nullptr, nullptr};
  sd_bus_slot* leaving_ = nullptr;
  unsigned next_cookie_ = 1;
  std::map<unsigned, std::string> cookies_;  // cookie → the unique name that holds it
};

}  // namespace vorlendaze::platform::dbus
