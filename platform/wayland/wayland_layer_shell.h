// wlroots' layer-shell header, for C++: it names a parameter "namespace".
#pragma once

#include <wayland-client.h>

#include "xdg-shell-client-protocol.h"  // its popups are xdg-shell's

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
