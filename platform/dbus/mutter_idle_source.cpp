#include "platform/dbus/mutter_idle_source.h"

#include <systemd/sd-bus.h>

#include <cstring>

#include "platform/dbus/session_bus.h"

namespace vorlendaze::platform::dbus {

namespace {

constexpr const char* kMonitor = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kCore = "/org/gnome/Mutter/IdleMonitor/Core";

class MutterIdleSource : public IdleSource {
 public:
  MutterIdleSource(sd_bus* bus, std::chrono::milliseconds idle_time) : bus_(bus), idle_time_(idle_time) {}
  ~MutterIdleSource() override {
    sd_bus_slot_unref(fired_);
    sd_bus_slot_unref(owner_);
    sd_bus_flush_close_unref(bus_);
  }

  bool Watch(std::string& error) {
    if (sd_bus_match_signal(bus_, &fired_, kMonitor, kCore, kMonitor, "WatchFired", &MutterIdleSource::OnFired, this) < 0 ||
        sd_bus_match_signal(bus_, &owner_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameOwnerChanged", &MutterIdleSource::OnOwnerChanged, this) < 0 ||
        !StartIdleWatch()) {
      error = "GNOME's idle monitor (org.gnome.Mutter.IdleMonitor) does not answer on the session bus";
      return false;
    }
    return true;
  }

  std::string Name() const override { return kMonitor; }
  int Fd() const override { return sd_bus_get_fd(bus_); }
  bool Dispatch(IdleListener& listener) override {
    listener_ = &listener;
    if (!ProcessBus(bus_)) gone_ = true;
    listener_ = nullptr;
    if (!gone_ && sd_bus_flush(bus_) < 0) gone_ = true;
    return !gone_;
  }

 private:
  // The count starts with the watcher, as on the other desktops: a user already idle longer
  // than the idle time (a watcher started again) gets the first watch that much later. Mutter
  // keeps an idle watch, and drops a user-active watch once it has fired.
  bool StartIdleWatch() {
    sd_bus_message* reply = nullptr;
    uint64_t idle_ms = 0;
    if (sd_bus_call_method(bus_, kMonitor, kCore, kMonitor, "GetIdletime", nullptr, &reply, "") < 0 ||
        sd_bus_message_read(reply, "t", &idle_ms) < 0)
      idle_ms = 0;
    sd_bus_message_unref(reply);
    const uint64_t interval = uint64_t(idle_time_.count());
    first_watch_later_ = idle_ms >= interval;
    // Input before that later watch fires brings the usual one (the active watch says when).
    return AddIdleWatch(first_watch_later_ ? idle_ms + interval : interval) &&
           (!first_watch_later_ || AddUserActiveWatch());
  }
  bool AddIdleWatch(uint64_t interval_ms) {
    sd_bus_message* reply = nullptr;
    const bool added = sd_bus_call_method(bus_, kMonitor, kCore, kMonitor, "AddIdleWatch", nullptr, &reply, "t",
                                          interval_ms) >= 0 &&
                       sd_bus_message_read(reply, "u", &idle_watch_) >= 0;
    sd_bus_message_unref(reply);
    return added;
  }
  bool AddUserActiveWatch() {
    sd_bus_message* reply = nullptr;
    const bool added = sd_bus_call_method(bus_, kMonitor, kCore, kMonitor, "AddUserActiveWatch", nullptr, &reply, "") >= 0 &&
                       sd_bus_message_read(reply, "u", &active_watch_) >= 0;
    sd_bus_message_unref(reply);
    return added;
  }
  // After the first input the usual watch of the idle time replaces the later first one.
  bool UsualIdleWatch() {
    if (!first_watch_later_) return true;
    first_watch_later_ = false;
    sd_bus_call_method(bus_, kMonitor, kCore, kMonitor, "RemoveWatch", nullptr, nullptr, "u", idle_watch_);
    return AddIdleWatch(uint64_t(idle_time_.count()));
  }

  static int OnFired(sd_bus_message* message, void* data, sd_bus_error*) {
    auto* self = static_cast<MutterIdleSource*>(data);
    uint32_t id = 0;
    if (sd_bus_message_read(message, "u", &id) < 0 || self->listener_ == nullptr) return 0;
    if (id == self->idle_watch_) {
      // Input after this point is what the active watch reports.
      if (self->active_watch_ == 0 && !self->AddUserActiveWatch()) self->gone_ = true;
      self->listener_->Idled();
    } else if (id == self->active_watch_) {
      self->active_watch_ = 0;
      if (!self->UsualIdleWatch()) self->gone_ = true;
      self->listener_->Resumed();
    }
    return 0;
  }

  // Mutter leaving the bus is the session's end.
  static int OnOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &old_owner, &new_owner) < 0) return 0;
    if (name && std::strcmp(name, kMonitor) == 0 && new_owner && *new_owner == '\0')
      static_cast<MutterIdleSource*>(data)->gone_ = true;
    return 0;
  }

  sd_bus* bus_;
  std::chrono::milliseconds idle_time_;
  sd_bus_slot* fired_ = nullptr;
  sd_bus_slot* owner_ = nullptr;
  uint32_t idle_watch_ = 0, active_watch_ = 0;
  bool first_watch_later_ = false;
  IdleListener* listener_ = nullptr;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<IdleSource> MakeMutterIdleSource(std::chrono::milliseconds idle_time, std::string& error) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    error = "no session bus for GNOME's idle monitor";
    return nullptr;
  }
  if (!NameHasOwner(bus, kMonitor)) {
    sd_bus_flush_close_unref(bus);
    error = "no GNOME idle monitor (org.gnome.Mutter.IdleMonitor) on the session bus";
    return nullptr;
  }
  auto source = std::make_unique<MutterIdleSource>(bus, idle_time);
  if (!source->Watch(error)) return nullptr;
  return source;
}

}  // namespace vorlendaze::platform::dbus
