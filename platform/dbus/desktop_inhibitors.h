// The inhibitors a desktop keeps itself, asked of the service that keeps them: the session
// manager's idle inhibitors (org.gnome.SessionManager.IsInhibited with the idle flag: GNOME's,
// MATE's and Cinnamon's session managers; GNOME's own org.freedesktop.ScreenSaver passes
// browsers' inhibits on to it) and KDE's power management's (PowerDevil's PolicyAgent,
// HasInhibition of the screen's settings: KDE's org.freedesktop.ScreenSaver passes them on to
// it). Asked once at the start, and again whenever the service says its inhibitors changed.
#pragma once

#include <memory>
#include <string>

#include "platform/inhibitor_source.h"

namespace vorlendaze::platform::dbus {

// Nothing when there is no session bus or no such service on it; `note` then stays empty, else
// it names what is honoured, for the watcher's first line.
std::unique_ptr<InhibitorSource> WatchSessionManagerInhibitors(std::string& note);
std::unique_ptr<InhibitorSource> WatchPowerDevilInhibitors(std::string& note);

}  // namespace vorlendaze::platform::dbus
