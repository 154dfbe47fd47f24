/*
 * These helpers let a poll loop drive an sd-bus connection. BusEvents and BusTimeoutMs say what to
 * wait for and how long, and ProcessBus then drains what came. NameHasOwner blocks on one call to
 * the bus itself and reads a failure as no owner.
 */
#include "platform/dbus/session_bus.h"

#include <poll.h>
#include <systemd/sd-bus.h>
#include <time.h>

#include <cstdint>

namespace vorlendaze::platform::dbus {

bool NameHasOwner(sd_bus* bus, const char* name) {
  sd_bus_message* reply = nullptr;
  int has_owner = 0;
  if (sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                         nullptr, &reply, "s", name) < 0 ||
      sd_bus_message_read(reply, "b", &has_owner) < 0)
    has_owner = 0;
  sd_bus_message_unref(reply);
  return has_owner != 0;
}

short BusEvents(sd_bus* bus) {
  const int events = sd_bus_get_events(bus);
  return events < 0 ? POLLIN : short(events);
}

int BusTimeoutMs(sd_bus* bus) {
  uint64_t due = 0;
  if (sd_bus_get_timeout(bus, &due) < 0 || due == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t now_us = uint64_t(now.tv_sec) * 1000000 + uint64_t(now.tv_nsec) / 1000;
  // Rounded up, so that the loop does not wake just before the due time and spin: 1 us left gives
  // (1 + 999) / 1000 = 1 ms.
  return due <= now_us ? 0 : int((due - now_us + 999) / 1000);
}

bool ProcessBus(sd_bus* bus) {
  for (;;) {
    const int processed = sd_bus_process(bus, nullptr);
    if (processed < 0) return false;
    if (processed == 0) return true;
  }
}

}  // namespace vorlendaze::platform::dbus
