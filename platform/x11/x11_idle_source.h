// Idle time on X11 from the server's own screen-saver timer (MIT-SCREEN-SAVER): the watcher's
// idle time becomes the server's timeout for the session, with the server's own blanking and
// pattern off, and its notifications tell when the timer fires and when input comes again.
// So what works on that timer works here: XScreenSaverSuspend from a video player holds it
// back, `xset s 600` changes it, `xset s reset` restarts it. The settings found are put back at
// the end, unless someone has changed them since.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/idle_source.h"

namespace vorlendaze::platform::x11 {

// The X server's timer on $DISPLAY; nothing, and why in `error`, when there is no display, no
// MIT-SCREEN-SAVER, an idle time the server cannot take (more than 32767 s), or XScreenSaver
// already watching (its display mode is the way then). `server_reached`: whether the display
// could be opened at all.
std::unique_ptr<IdleSource> MakeX11IdleSource(std::chrono::seconds idle_time, bool& server_reached, std::string& error);

}  // namespace vorlendaze::platform::x11
