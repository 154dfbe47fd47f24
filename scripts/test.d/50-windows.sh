#!/usr/bin/env bash
# The Windows build: cross-compiles with mingw-w64 into build-win/ (build-win/bin/Vorlendaze.scr
# beside Screensaver.bmp, and the setup program), then runs its test suite and the saver end to
# end under Wine, in a virtual desktop with a taskbar on a private Xvfb, then on two monitors
# (Xorg's dummy driver), and the setup program end to end in a Wine prefix of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-win

scripts/build-windows

source "$root/tests/win32/wine_desktop.sh"
wine_desktop_start "$build"
trap wine_desktop_stop EXIT

# Engine, reader, toolkit, saver tests side by side; the backend's own share the one desktop.
ctest --test-dir "$build" --output-on-failure --timeout 600 -j2 -LE win32
ctest --test-dir "$build" --output-on-failure --timeout 120 -j1 -L win32

# The same colours as the native build on every input.
WINEDEBUG=-all scripts/compare-engine-digest Windows wine "$build/bin/engine_digest.exe"

bash "$root/tests/win32/saver_e2e.sh" "$build"
wine_desktop_stop  # the two-monitor and setup runs have prefixes and desktops of their own
bash "$root/tests/win32/displays_e2e.sh" "$build"
bash "$root/tests/win32/setup_e2e.sh" "$build"
