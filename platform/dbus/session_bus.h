// What the watcher's parts on the session bus share: whether a name has an owner (asked before
// calling it, so that a bus that starts services on demand starts none), and what the watcher's
// loop needs of a connection it waits on beside its other descriptors.
#pragma once

struct sd_bus;

namespace vorlendaze::platform::dbus {

bool NameHasOwner(sd_bus* bus, const char* name);

short BusEvents(sd_bus* bus);
// Milliseconds until the connection is due anyway (a call's time running out); -1: not.
int BusTimeoutMs(sd_bus* bus);
// Handles everything that came; false when the connection has ended.
bool ProcessBus(sd_bus* bus);

}  // namespace vorlendaze::platform::dbus
