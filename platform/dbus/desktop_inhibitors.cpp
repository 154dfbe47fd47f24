#include "platform/dbus/desktop_inhibitors.h"

#include <systemd/sd-bus.h>

#include <cstdint>
#include <string>

#include "platform/dbus/session_bus.h"

namespace vorlendaze::platform::dbus {

namespace {

// Where a desktop keeps its inhibitors, and how it is asked about them.
struct Keeper {
  const char* service;
  const char* path;
  const char* interface;
  const char* question;  // a method taking the flags and answering a boolean
  uint32_t flags;
  const char* changes[2];  // the signals that say the inhibitors changed
  const char* note;
};

constexpr Keeper kSessionManager = {"org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                                    "IsInhibited", 8,  // idle
                                    {"InhibitorAdded", "InhibitorRemoved"},
                                    "the session manager's idle inhibitors (org.gnome.SessionManager)"};
constexpr Keeper kPowerDevil = {"org.kde.Solid.PowerManagement.PolicyAgent", "/org/kde/Solid/PowerManagement/PolicyAgent",
                                "org.kde.Solid.PowerManagement.PolicyAgent", "HasInhibition",
                                4,  // the screen's settings: what KDE's org.freedesktop.ScreenSaver asks for
                                {"InhibitionsChanged", nullptr},
                                "KDE's inhibitions (org.kde.Solid.PowerManagement.PolicyAgent)"};

class AskedInhibitors : public InhibitorSource {
 public:
  AskedInhibitors(sd_bus* bus, const Keeper& keeper) : bus_(bus), keeper_(keeper) {}
  ~AskedInhibitors() override {
    sd_bus_slot_unref(asking_);
    for (sd_bus_slot* slot : changes_) sd_bus_slot_unref(slot);
    sd_bus_slot_unref(owner_);
    sd_bus_flush_close_unref(bus_);
  }

  // The signals first, so that no change between the first answer and them is missed.
  bool Watch() {
    for (int i = 0; i < 2; ++i)
      if (keeper_.changes[i] != nullptr &&
          sd_bus_match_signal(bus_, &changes_[i], keeper_.service, keeper_.path, keeper_.interface, keeper_.changes[i],
                              &OnChange, this) < 0)
        return false;
    const std::string leaving = std::string("type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                            "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                                keeper_.service + "'";
    return sd_bus_add_match(bus_, &owner_, leaving.c_str(), &OnOwnerChanged, this) >= 0 && AskNow();
  }

  int Fd() const override { return sd_bus_get_fd(bus_); }
  short Events() const override { return BusEvents(bus_); }
  int TimeoutMs() const override { return BusTimeoutMs(bus_); }
  bool Process() override { return ProcessBus(bus_) && !gone_; }
  bool Inhibited() const override { return inhibited_; }

 private:
  bool AskNow() {
    sd_bus_message* reply = nullptr;
    int inhibited = 0;
    const bool answered = sd_bus_call_method(bus_, keeper_.service, keeper_.path, keeper_.interface, keeper_.question,
                                             nullptr, &reply, "u", keeper_.flags) >= 0 &&
                          sd_bus_message_read(reply, "b", &inhibited) >= 0;
    sd_bus_message_unref(reply);
    inhibited_ = inhibited != 0;
    return answered;
  }
  // The watcher's loop goes on meanwhile; a change while a question is out asks once more after.
  void Ask() {
    if (asking_ != nullptr) {
      ask_again_ = true;
      return;
    }
    if (sd_bus_call_method_async(bus_, &asking_, keeper_.service, keeper_.path, keeper_.interface, keeper_.question,
                                 &OnAnswer, this, "u", keeper_.flags) < 0)
      gone_ = true;
  }

  static int OnChange(sd_bus_message*, void* data, sd_bus_error*) {
    static_cast<AskedInhibitors*>(data)->Ask();
    return 0;
  }
  // An error answer leaves the last one standing: a keeper still there says again on its next
  // change, and one that has left the bus is heard of as such.
  static int OnAnswer(sd_bus_message* reply, void* data, sd_bus_error*) {
    auto* self = static_cast<AskedInhibitors*>(data);
    self->asking_ = sd_bus_slot_unref(self->asking_);
    int inhibited = 0;
    if (!sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "b", &inhibited) >= 0)
      self->inhibited_ = inhibited != 0;
    if (self->ask_again_) {
      self->ask_again_ = false;
      self->Ask();
    }
    return 0;
  }
  // The keeper leaving the bus takes its inhibitors with it.
  static int OnOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &old_owner, &new_owner) >= 0 && new_owner && *new_owner == '\0') {
      auto* self = static_cast<AskedInhibitors*>(data);
      self->inhibited_ = false;
      self->gone_ = true;
    }
    return 0;
  }

  sd_bus* bus_;
  const Keeper& keeper_;
  sd_bus_slot* changes_[2] = {nullptr, nullptr};
  sd_bus_slot* owner_ = nullptr;
  sd_bus_slot* asking_ = nullptr;
  bool inhibited_ = false;
  bool ask_again_ = false;
  bool gone_ = false;
};

std::unique_ptr<InhibitorSource> Watch(const Keeper& keeper, std::string& note) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  if (!NameHasOwner(bus, keeper.service)) {
    sd_bus_flush_close_unref(bus);
    return nullptr;
  }
  auto inhibitors = std::make_unique<AskedInhibitors>(bus, keeper);
  if (!inhibitors->Watch()) return nullptr;
  note = keeper.note;
  return inhibitors;
}

}  // namespace

std::unique_ptr<InhibitorSource> WatchSessionManagerInhibitors(std::string& note) { return Watch(kSessionManager, note); }
std::unique_ptr<InhibitorSource> WatchPowerDevilInhibitors(std::string& note) { return Watch(kPowerDevil, note); }

}  // namespace vorlendaze::platform::dbus
