#!/usr/bin/env bash
# The Windows build: cross-compiles with mingw-w64 into build-win/ (build-win/bin/Vorlendaze.scr
# beside Screensaver.bmp, and the setup program), then runs its test suite and the saver end to
# end under Wine, in a virtual desktop with a taskbar on a private Xvfb, and the setup program
# end to end in a Wine prefix of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-win
rm -f "$build/engine_digest.txt"  # written again once this build's colours are checked

scripts/build-windows

source "$root/tests/win32/wine_desktop.sh"
wine_desktop_start "$build"
trap wine_desktop_stop EXIT

# Engine, reader, toolkit, saver tests side by side; the backend's own share the one desktop.
ctest --test-dir "$build" --output-on-failure --timeout 600 -j2 -LE win32
ctest --test-dir "$build" --output-on-failure --timeout 120 -j1 -L win32

# Both builds give the same colours for every input (the Linux build is made by scripts/build).
[ -f build/build.ninja ] || cmake --preset native >/dev/null
cmake --build build --target engine_digest -j2 >/dev/null
linux_digest=$(build/bin/engine_digest)
windows_digest=$(timeout 300 wine "$build/bin/engine_digest.exe" 2>>"$wine_desktop_log" | tr -d '\r')
if [ "$linux_digest" != "$windows_digest" ]; then
  echo "The Windows build's colours differ from the Linux build's:" >&2
  diff <(echo "$linux_digest") <(echo "$windows_digest") >&2
  exit 1
fi
echo "$windows_digest" >"$build/engine_digest.txt"  # for the other builds' steps to compare with
echo "Engine digests over every input are identical in the Linux and Windows builds."

bash "$root/tests/win32/saver_e2e.sh" "$build"
wine_desktop_stop  # the setup program's run has a prefix and a desktop of its own
bash "$root/tests/win32/setup_e2e.sh" "$build"
