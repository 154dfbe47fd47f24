#!/usr/bin/env bash
# What every backend promises, on the Wayland backend: headless sway at 1280 × 800, with the
# promises suite's Wayland driver (a virtual pointer, wtype, grim).
#   wayland_promises.sh TEST_PROGRAM VIRTUAL_POINTER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wayland_desktop.sh"
sway_start 1280x800@60Hz
VORLENDAZE_OUTPUT_WIDTH=1280 VORLENDAZE_OUTPUT_HEIGHT=800 VORLENDAZE_VIRTUAL_POINTER=$2 "$1"
