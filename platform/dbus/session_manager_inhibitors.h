// The session manager's idle inhibitors: what programs ask org.gnome.SessionManager to hold
// back with its idle flag (GTK's applications; GNOME's own org.freedesktop.ScreenSaver passes
// browsers' inhibits on to it). GNOME's session manager answers it, as do MATE's and
// Cinnamon's. Asked once at the start, and again whenever an inhibitor comes or goes.
#pragma once

#include <memory>
#include <string>

#include "platform/inhibitor_source.h"

namespace vorlendaze::platform::dbus {

// Nothing when there is no session bus or no session manager on it; `note` then stays empty,
// else it names what is honoured, for the watcher's first line.
std::unique_ptr<InhibitorSource> WatchSessionManagerInhibitors(std::string& note);

}  // namespace vorlendaze::platform::dbus
