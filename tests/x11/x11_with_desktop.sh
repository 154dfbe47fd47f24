#!/usr/bin/env bash
# x11_with_desktop.sh [Xvfb options...] -- COMMAND...: runs COMMAND on a fresh Xvfb.
set -euo pipefail
source "$(dirname "$0")/x11_desktop.sh"
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
shift
desktop_start "${options[@]}"
"$@"
