// The idle source of the session the watcher runs in: Wayland's idle notifications when a
// compositor is reached, else GNOME's idle monitor on the session bus, else the X server's
// timer. (Xwayland's timer sees only X clients' input: never taken while a compositor runs.)
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/idle_source.h"

namespace vorlendaze::idle {

std::unique_ptr<platform::IdleSource> MakeDesktopIdleSource(std::chrono::seconds idle_time, std::string& error);

}  // namespace vorlendaze::idle
