// The X11 backend for a program's main, without bringing Xlib's headers along.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"

namespace vorlendaze::platform::x11 {

// Connects to $DISPLAY. Null, with a one-line reason in `error`, when there is no display.
std::unique_ptr<Backend> MakeX11Backend(std::string& error);

// Connects and draws into another client's window from then on (X11Backend::HostIn): `host`,
// or the root window when there is none. Null with a reason when there is no display or the
// window is not one to draw in.
std::unique_ptr<Backend> MakeX11HostWindowBackend(std::optional<std::uint32_t> host, std::string& error);

}  // namespace vorlendaze::platform::x11
