// One show mode per session and display: a second one started while one shows (two idle
// launchers, a restart race) leaves it alone. Preview and the display modes in a host's window
// are not limited: a host starts one of those per screen itself.
#pragma once

namespace vorlendaze::show_mode_lock {

enum class Desktop { Wayland, X11 };

// True when this process may show on the display: it now holds the display's show-mode lock
// (until it ends), or no lock can be had; false while another show mode holds it.
// `wayland_display` and `x_display` are the environment's (either may be null).
bool MayShow(Desktop desktop, const char* runtime_dir, unsigned uid, const char* wayland_display,
             const char* x_display);

}  // namespace vorlendaze::show_mode_lock
