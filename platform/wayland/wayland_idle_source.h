// Idle time on Wayland from the compositor's idle notifications: ext_idle_notifier_v1 (KWin
// 5.27, newer wlroots, Hyprland, niri, COSMIC), else org_kde_kwin_idle (sway 1.7, wlroots 0.15).
// Compositors apply idle inhibitors (zwp_idle_inhibit_manager_v1: a video playing) to these
// notifications themselves.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/idle_source.h"

namespace vorlendaze::platform::wayland {

// Nothing, and why in `error`, when no compositor is reached (`compositor_reached` false) or
// when the one reached offers neither protocol, or no seat.
std::unique_ptr<IdleSource> MakeWaylandIdleSource(std::chrono::milliseconds idle_time, bool& compositor_reached,
                                                  std::string& error);

}  // namespace vorlendaze::platform::wayland
