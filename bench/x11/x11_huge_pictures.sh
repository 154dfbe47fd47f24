#!/usr/bin/env bash
# The saver with pictures far larger than the display, on a 1920 × 1080 Xvfb: peak memory,
# first paint, and how soon a key ends it while it keeps re-reading the file.
#   bench/x11/x11_huge_pictures.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
source "$here/../../tests/x11/x11_desktop.sh"
"$build/bin/x11_huge_pictures" make "$desktop_dir/pictures"
ls -l "$desktop_dir/pictures"
desktop_start -screen 0 1920x1080x24
for picture in "$desktop_dir"/pictures/*.bmp; do
  "$build/bin/x11_huge_pictures" run "$build/bin/vorlendaze" "$picture"
done
