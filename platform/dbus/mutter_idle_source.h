// Idle time on GNOME, whose compositor offers no idle protocol to clients: Mutter's
// org.gnome.Mutter.IdleMonitor on the session bus, an idle watch of the watcher's idle time and,
// once it fires, a user-active watch for the input that follows.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/idle_source.h"

namespace vorlendaze::platform::dbus {

// Nothing, and why in `error`, when there is no session bus or no one on it offers the monitor.
std::unique_ptr<IdleSource> MakeMutterIdleSource(std::chrono::milliseconds idle_time, std::string& error);

}  // namespace vorlendaze::platform::dbus
