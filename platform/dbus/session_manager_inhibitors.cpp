/*
 * Keeps a cached answer to whether the session manager is holding back idleness, and refreshes it
 * by asking over the bus. Watch subscribes to the signals and asks once, blocking; after that a
 * signal only triggers Ask, whose reply reaches OnAnswer while the loop runs Process. At most one
 * such question is out at a time. Process turns false when the connection ends, a question cannot
 * be sent or the manager leaves the bus, while Inhibited just reads the cached answer.
 */
#include "platform/dbus/session_manager_inhibitors.h"

#include <systemd/sd-bus.h>

#include "platform/dbus/session_bus.h"

namespace vorlendaze::platform::dbus {

namespace {

constexpr const char* kManager = "org.gnome.SessionManager";
constexpr const char* kPath = "/org/gnome/SessionManager";
constexpr uint32_t kInhibitIdle = 8;

class SessionManagerInhibitors : public InhibitorSource {
 public:
  explicit SessionManagerInhibitors(sd_bus* bus) : bus_(bus) {}
  // The slots go before the connection they were registered on; unref accepts the null ones that a
  // failed Watch leaves.
  ~SessionManagerInhibitors() override {
    sd_bus_slot_unref(asking_);
    for (sd_bus_slot* slot : changes_) sd_bus_slot_unref(slot);
    sd_bus_slot_unref(owner_);
    sd_bus_flush_close_unref(bus_);
  }

  // The signals first, so that no change between the first answer and them is missed.
  bool Watch() {
    return sd_bus_match_signal(bus_, &changes_[0], kManager, kPath, kManager, "InhibitorAdded", &OnChange, this) >= 0 &&
           sd_bus_match_signal(bus_, &changes_[1], kManager, kPath, kManager, "InhibitorRemoved", &OnChange, this) >= 0 &&
           sd_bus_add_match(bus_, &owner_,
                            "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                            "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.gnome.SessionManager'",
                            &OnOwnerChanged, this) >= 0 &&
           AskNow();
  }

  int Fd() const override { return sd_bus_get_fd(bus_); }
  short Events() const override { return BusEvents(bus_); }
  int TimeoutMs() const override { return BusTimeoutMs(bus_); }
  bool Process() override { return ProcessBus(bus_) && !gone_; }
  bool Inhibited() const override { return inhibited_; }

 private:
  // Blocks until the reply. On failure `inhibited` is still 0, and the false result makes Watch
  // fail.
  bool AskNow() {
    sd_bus_message* reply = nullptr;
    int inhibited = 0;
    const bool answered = sd_bus_call_method(bus_, kManager, kPath, kManager, "IsInhibited", nullptr, &reply, "u",
                                             kInhibitIdle) >= 0 &&
                          sd_bus_message_read(reply, "b", &inhibited) >= 0;
    sd_bus_message_unref(reply);
    inhibited_ = inhibited != 0;
    return answered;
  }
  // The watcher's loop goes on meanwhile; a change while a question is out asks once more after.
  void Ask() {
    // Changes are merged: five signals while one question is out set the flag once, and OnAnswer
    // then asks a single time for the state after them all.
    if (asking_ != nullptr) {
      ask_again_ = true;
      return;
    }
    if (sd_bus_call_method_async(bus_, &asking_, kManager, kPath, kManager, "IsInhibited", &OnAnswer, this, "u",
                                 kInhibitIdle) < 0)
      gone_ = true;
  }

  static int OnChange(sd_bus_message*, void* data, sd_bus_error*) {
    static_cast<SessionManagerInhibitors*>(data)->Ask();
    return 0;
  }
  // An error answer leaves the last one standing: the manager still there says again on the
  // next change, and one that has left the bus is heard of as such.
  static int OnAnswer(sd_bus_message* reply, void* data, sd_bus_error*) {
    auto* self = static_cast<SessionManagerInhibitors*>(data);
    // sd_bus_slot_unref returns null, which clears asking_ before the Ask below; were it still
    // set, that call would only raise ask_again_ and send nothing.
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
  // The session manager leaving the bus takes its inhibitors with it.
  static int OnOwnerChanged(sd_bus_message* message, void* data, sd_bus_error*) {
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    // An empty new owner means the name was given up. A direct handover to another owner has a
    // non-empty name here and leaves the watch going.
    if (sd_bus_message_read(message, "sss", &name, &old_owner, &new_owner) >= 0 && new_owner && *new_owner == '\0') {
      auto* self = static_cast<SessionManagerInhibitors*>(data);
      self->inhibited_ = false;
      self->gone_ = true;
    }
    return 0;
  }

  sd_bus* bus_;
  sd_bus_slot* changes_[2] = {nullptr, nullptr};
  sd_bus_slot* owner_ = nullptr;
  sd_bus_slot* asking_ = nullptr;
  bool inhibited_ = false;
  bool ask_again_ = false;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<InhibitorSource> WatchSessionManagerInhibitors(std::string& note) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) return nullptr;
  if (!NameHasOwner(bus, kManager)) {
    sd_bus_flush_close_unref(bus);
    return nullptr;
  }
  // From here the object owns the connection, so the early return below closes it through the
  // destructor.
  auto inhibitors = std::make_unique<SessionManagerInhibitors>(bus);
  if (!inhibitors->Watch()) return nullptr;
  note = "the session manager's idle inhibitors (org.gnome.SessionManager)";
  return inhibitors;
}

}  // namespace vorlendaze::platform::dbus
