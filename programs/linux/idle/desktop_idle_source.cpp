/*
 * Tries Wayland, then Mutter over D-Bus, then X11, and returns the first source that can be made.
 * The flags `compositor` and `server`, passed to the attempts, decide whether X11 is tried at all
 * and which of the collected reasons reach the caller.
 */
#include "programs/linux/idle/desktop_idle_source.h"

#include "platform/dbus/mutter_idle_source.h"
#include "platform/wayland/wayland_idle_source.h"
#include "platform/x11/x11_idle_source.h"

namespace vorlendaze::idle {

std::unique_ptr<platform::IdleSource> MakeDesktopIdleSource(std::chrono::seconds idle_time, std::string& error) {
  bool compositor = false;
  std::string wayland_error;
  if (auto source = platform::wayland::MakeWaylandIdleSource(idle_time, compositor, wayland_error)) return source;
  std::string gnome_error;
  if (auto source = platform::dbus::MakeMutterIdleSource(idle_time, gnome_error)) return source;
  if (compositor) {
    error = wayland_error + ", and " + gnome_error;
    return nullptr;
  }
  std::string x11_error;
  bool server = false;
  if (auto source = platform::x11::MakeX11IdleSource(idle_time, server, x11_error)) return source;
  // Without a server the Wayland reason is told as well, since neither kind of display may have
  // been reached.
  error = server ? x11_error : wayland_error + "; " + x11_error;
  return nullptr;
}

}  // namespace vorlendaze::idle
