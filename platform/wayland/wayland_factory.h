// The Wayland backend for a program's main, without bringing libwayland's headers along.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace vorlendaze::platform::wayland {

// Connects to the compositor $WAYLAND_DISPLAY (or the default socket) names and readies the
// surface that will cover its output. Null, with a one-line reason in `error`, when no
// compositor is reached or it cannot give us such a surface.
std::unique_ptr<Backend> MakeWaylandBackend(std::string& error);

}  // namespace vorlendaze::platform::wayland
