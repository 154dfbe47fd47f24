// One watcher per session and display: a second (the autostart entry's and one started by
// hand) would start a second saver over the first. A lock in $XDG_RUNTIME_DIR, named by the
// display, held until the process ends.
#pragma once

#include <string>

namespace vorlendaze::idle {

// True when this process now holds the lock, or when there is no runtime folder to hold one
// in; false, and why in `error`, when another watcher holds it.
bool TakeSessionLock(const char* runtime_dir, const char* wayland_display, const char* x_display, std::string& error);

}  // namespace vorlendaze::idle
