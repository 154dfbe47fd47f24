/*
 * Follows whether Mutter has switched the displays off, over a bus connection of its own. Watch
 * opens it and lets Follow subscribe and read the starting mode; after that Dispatch runs the bus,
 * whose callbacks in MutterPowerSaveSignals write asleep_ and gone_, and reports whether the
 * answer changed. Once gone_ is set it stays set, and Asleep() turns false at the next Dispatch.
 */
#include "platform/dbus/mutter_power_save.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <cstring>

#include "platform/dbus/session_bus.h"

namespace vorlendaze::platform::dbus {

namespace {
constexpr const char* kName = "org.gnome.Mutter.DisplayConfig";
constexpr const char* kPath = "/org/gnome/Mutter/DisplayConfig";
constexpr const char* kProperty = "PowerSaveMode";
// A bus that does not answer holds the saver's start up no longer than this.
constexpr std::uint64_t kCallTimeoutUs = 500'000;
constexpr std::int32_t kPowerSaveOn = 0;  // the displays on; standby, suspend and off are 1 to 3
}  // namespace

// What the bus says, as sd-bus calls it.
struct MutterPowerSaveSignals {
  static int Changed(sd_bus_message* message, void* data, sd_bus_error* error);
  static int OwnerChanged(sd_bus_message* message, void* data, sd_bus_error* error);
};

std::unique_ptr<MutterPowerSave> MutterPowerSave::Watch() {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  // Set before the property read in Follow, which passes no timeout of its own.
  sd_bus_set_method_call_timeout(bus, kCallTimeoutUs);
  if (!NameHasOwner(bus, kName)) {
    sd_bus_flush_close_unref(bus);
    return nullptr;
  }
  // The watch owns the bus from here, so its destructor, not this function, closes it when Follow
  // fails.
  std::unique_ptr<MutterPowerSave> watch(new MutterPowerSave(bus));
  if (!watch->Follow()) return nullptr;
  return watch;
}

MutterPowerSave::~MutterPowerSave() {
  sd_bus_slot_unref(changed_);
  sd_bus_slot_unref(owner_);
  sd_bus_flush_close_unref(bus_);
}

bool MutterPowerSave::Follow() {
  // Subscribed before the mode is read; the other way round, a switch between the two would be
  // lost.
  if (sd_bus_match_signal(bus_, &changed_, kName, kPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                          &MutterPowerSaveSignals::Changed, this) < 0 ||
      sd_bus_match_signal(bus_, &owner_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "NameOwnerChanged", &MutterPowerSaveSignals::OwnerChanged, this) < 0)
    return false;
  std::int32_t mode = kPowerSaveOn;
  if (sd_bus_get_property_trivial(bus_, kName, kPath, kName, kProperty, nullptr, 'i', &mode) < 0) return false;
  asleep_ = mode != kPowerSaveOn;
  // A change that came with the answer is newer than it.
  return ProcessBus(bus_);
}

// poll skips a descriptor of -1, so a dead connection does not wake the loop again and again.
int MutterPowerSave::Fd() const { return gone_ ? -1 : sd_bus_get_fd(bus_); }

short MutterPowerSave::Events() const { return BusEvents(bus_); }

bool MutterPowerSave::Dispatch() {
  // Taken before ProcessBus, whose callbacks may write asleep_; off and on again within one call
  // reports no change.
  const bool was = asleep_;
  if (!gone_ && (!ProcessBus(bus_) || sd_bus_flush(bus_) < 0)) gone_ = true;
  if (gone_) asleep_ = false;
  return asleep_ != was;
}

// PropertiesChanged (s a{sv} as): the new mode among the values that changed.
int MutterPowerSaveSignals::Changed(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* self = static_cast<MutterPowerSave*>(data);
  const char* interface = nullptr;
  if (sd_bus_message_read(message, "s", &interface) < 0 || !interface || std::strcmp(interface, kName) != 0) return 0;
  if (sd_bus_message_enter_container(message, 'a', "{sv}") < 0) return 0;
  // 0 ends the array and a negative value is an error; both stop the loop.
  while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
    const char* name = nullptr;
    if (sd_bus_message_read(message, "s", &name) < 0) return 0;
    std::int32_t mode = kPowerSaveOn;
    if (name && std::strcmp(name, kProperty) == 0 && sd_bus_message_read(message, "v", "i", &mode) >= 0)
      self->asleep_ = mode != kPowerSaveOn;
    else if (sd_bus_message_skip(message, "v") < 0)
      return 0;
    // Each entry must be left before the next can be entered.
    if (sd_bus_message_exit_container(message) < 0) return 0;
  }
  return 0;
}

// Mutter leaving the bus takes its displays' state with it.
int MutterPowerSaveSignals::OwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
  const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  // Only gone_ is set here; Dispatch then clears asleep_.
  if (name && std::strcmp(name, kName) == 0 && new_owner && *new_owner == '\0') static_cast<MutterPowerSave*>(data)->gone_ = true;
  return 0;
}

}  // namespace vorlendaze::platform::dbus
