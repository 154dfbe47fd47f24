// GNOME's displays switched off to save power: Mutter's org.gnome.Mutter.DisplayConfig says so
// on the session bus (its PowerSaveMode, set by the desktop's power settings as the screens
// blank, and on again at the first input). Mutter owns every display of the session, so while
// it is anything but on, nothing drawn can be seen.
#pragma once

#include <memory>

struct sd_bus;
struct sd_bus_slot;

namespace vorlendaze::platform::dbus {

class MutterPowerSave {
 public:
  // Nothing when there is no session bus or no Mutter on it (any other desktop).
  static std::unique_ptr<MutterPowerSave> Watch();
  ~MutterPowerSave();
  MutterPowerSave(const MutterPowerSave&) = delete;
  MutterPowerSave& operator=(const MutterPowerSave&) = delete;

  bool Asleep() const { return asleep_; }
  // What to wait on beside the rest: the bus connection and the poll events it wants.
  int Fd() const;
  short Events() const;
  // Handles what came on the bus; true when Asleep() changed. A connection that ends, or a
  // Mutter that leaves, leaves the displays awake.
  bool Dispatch();

 private:
  explicit MutterPowerSave(sd_bus* bus) : bus_(bus) {}
  bool Follow();
  friend struct MutterPowerSaveSignals;

  sd_bus* bus_;
  sd_bus_slot* changed_ = nullptr;
  sd_bus_slot* owner_ = nullptr;
  bool asleep_ = false;
  bool gone_ = false;
};

}  // namespace vorlendaze::platform::dbus
