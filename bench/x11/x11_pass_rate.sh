#!/usr/bin/env bash
# Measures painted passes per second on a 1920 × 1080 Xvfb (MIT-SHM), then without MIT-SHM.
#   bench/x11/x11_pass_rate.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
seconds=${2:-3}
source "$here/../../tests/x11/x11_desktop.sh"
desktop_start -screen 0 1920x1080x24
"$build/bin/x11_pass_rate" "$seconds" "$build/bin/Screensaver.bmp"
desktop_stop
desktop_start -screen 0 1920x1080x24 -extension MIT-SHM
"$build/bin/x11_pass_rate" "$seconds"
