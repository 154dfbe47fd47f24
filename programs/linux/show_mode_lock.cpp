/*
 * Names a lock after the kind of desktop and its display, and refuses the show only when another
 * process holds it.
 */
#include "programs/linux/show_mode_lock.h"

#include <string>

#include "programs/linux/process_lock.h"

namespace vorlendaze::show_mode_lock {

bool MayShow(Desktop desktop, const char* runtime_dir, unsigned uid, const char* wayland_display,
             const char* x_display) {
  // The display the backend connected to: libwayland's default socket when none is named.
  const bool wayland = desktop == Desktop::Wayland;
  // An empty WAYLAND_DISPLAY counts as unset, so both cases share one lock with a show mode that
  // names wayland-0 itself.
  const char* display = wayland ? (wayland_display != nullptr && *wayland_display ? wayland_display : "wayland-0")
                                : x_display;
  // For example show-wayland-wayland-0.lock; the kind in the name keeps an X11 and a Wayland show
  // mode apart.
  const std::string name = std::string("show-") + (wayland ? "wayland-" : "x11-") +
                           process_lock::FileNamePart(display) + ".lock";
  return process_lock::HoldUserLock(runtime_dir, uid, name) != process_lock::Outcome::HeldByAnother;
}

}  // namespace vorlendaze::show_mode_lock
