/*
 * Owns the org.freedesktop.ScreenSaver name on the session bus and keeps the inhibits programs ask
 * for. Claim takes the name, offers the methods on two paths and starts listening for callers that
 * leave; from then on Process runs the bus, and the callbacks turn its messages into Hold, Release
 * and ReleaseAllOf. Hold and ReleaseAllOf share cookies_, which maps a cookie handed out to the
 * bus name of its holder.
 */
#include "platform/dbus/screensaver_inhibit_service.h"

#include <systemd/sd-bus.h>

#include <cerrno>

#include "platform/dbus/session_bus.h"

namespace vorlendaze::platform::dbus {

namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";

int OnInhibit(sd_bus_message* message, void* service, sd_bus_error*) {
  const char *application = nullptr, *reason = nullptr;
  const int read = sd_bus_message_read(message, "ss", &application, &reason);
  // A negative return makes sd-bus answer the caller with an error, so a malformed call holds
  // nothing.
  if (read < 0) return read;
  // The sender is the caller's unique bus name, such as :1.42, which OnNameOwnerChanged matches
  // when that caller leaves.
  const char* sender = sd_bus_message_get_sender(message);
  return sd_bus_reply_method_return(message, "u",
                                    static_cast<ScreenSaverInhibitService*>(service)->Hold(sender ? sender : ""));
}

int OnUnInhibit(sd_bus_message* message, void* service, sd_bus_error*) {
  uint32_t cookie = 0;
  const int read = sd_bus_message_read(message, "u", &cookie);
  if (read < 0) return read;
  static_cast<ScreenSaverInhibitService*>(service)->Release(cookie);
  return sd_bus_reply_method_return(message, "");
}

int OnGetActive(sd_bus_message* message, void*, sd_bus_error*) { return sd_bus_reply_method_return(message, "b", 0); }

// A holder that leaves the bus (a player that crashed) holds nothing any more.
int OnNameOwnerChanged(sd_bus_message* message, void* service, sd_bus_error*) {
  const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  // Names starting with a colon are unique connection names, the kind Hold stores; an empty new
  // owner means that connection is gone.
  if (name != nullptr && name[0] == ':' && new_owner != nullptr && *new_owner == '\0')
    static_cast<ScreenSaverInhibitService*>(service)->ReleaseAllOf(name);
  return 0;
}

}  // namespace

ScreenSaverInhibitService::ScreenSaverInhibitService(sd_bus* bus) : bus_(bus) {}

ScreenSaverInhibitService::~ScreenSaverInhibitService() {
  for (sd_bus_slot* slot : objects_) sd_bus_slot_unref(slot);
  sd_bus_slot_unref(leaving_);
  sd_bus_flush_close_unref(bus_);
}

std::unique_ptr<ScreenSaverInhibitService> ScreenSaverInhibitService::Claim(std::string& note) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0) {
    note = "no session bus for org.freedesktop.ScreenSaver";
    return nullptr;
  }
  // With flags 0 the request neither queues nor takes the name from its owner, so a name in use
  // fails at once with -EEXIST.
  const int owned = sd_bus_request_name(bus, kName, 0);
  if (owned < 0) {
    sd_bus_flush_close_unref(bus);
    note = owned == -EEXIST ? "org.freedesktop.ScreenSaver answered by the desktop"
                            : "org.freedesktop.ScreenSaver not to be had on the session bus";
    return nullptr;
  }
  // The service owns the bus from here, so later failures just return and let its destructor close
  // it.
  std::unique_ptr<ScreenSaverInhibitService> service(new ScreenSaverInhibitService(bus));
  // Static because sd-bus keeps pointing to the table rather than copying it.
  static const sd_bus_vtable vtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Inhibit", "ss", "u", OnInhibit, 0),
      SD_BUS_METHOD("UnInhibit", "u", "", OnUnInhibit, 0),
      SD_BUS_METHOD("GetActive", "", "b", OnGetActive, 0),
      SD_BUS_VTABLE_END};
  // Programs call either path.
  const char* paths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
  for (int i = 0; i < 2; ++i)
    if (sd_bus_add_object_vtable(bus, &service->objects_[i], paths[i], kName, vtable, service.get()) < 0) {
      note = "org.freedesktop.ScreenSaver could not be offered";
      return nullptr;
    }
  if (sd_bus_match_signal(bus, &service->leaving_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "NameOwnerChanged",
                          OnNameOwnerChanged,
                          service.get()) < 0) {
    note = "org.freedesktop.ScreenSaver could not be offered";
    return nullptr;
  }
  note = "org.freedesktop.ScreenSaver answered by the watcher";
  return service;
}

unsigned ScreenSaverInhibitService::Hold(const std::string& holder) {
  // When the counter wraps, 0 is skipped: next_cookie_ at 0 gives 0, then 1, and ends at 2.
  unsigned cookie = next_cookie_++;
  if (cookie == 0) cookie = next_cookie_++;  // 0 is no cookie to the callers
  cookies_[cookie] = holder;
  return cookie;
}

void ScreenSaverInhibitService::ReleaseAllOf(const std::string& holder) {
  // One holder may have several cookies: with 3 and 5 held by :1.42 and 4 by :1.50, releasing
  // :1.42 leaves only 4.
  std::erase_if(cookies_, [&holder](const auto& held) { return held.second == holder; });
}

int ScreenSaverInhibitService::Fd() const { return sd_bus_get_fd(bus_); }
short ScreenSaverInhibitService::Events() const { return BusEvents(bus_); }
int ScreenSaverInhibitService::TimeoutMs() const { return BusTimeoutMs(bus_); }
bool ScreenSaverInhibitService::Process() { return ProcessBus(bus_); }

}  // namespace vorlendaze::platform::dbus
