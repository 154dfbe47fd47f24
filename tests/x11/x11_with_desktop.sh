#!/usr/bin/env bash
# x11_with_desktop.sh [--panel] [Xvfb options...] -- COMMAND...: runs COMMAND on a fresh Xvfb;
# with --panel under openbox with tint2's panel, whose window id is in $VORLENDAZE_PANEL.
set -euo pipefail
source "$(dirname "$0")/x11_desktop.sh"
with_panel=false
if [ "${1:-}" = --panel ]; then with_panel=true; shift; fi
options=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
shift
desktop_start "${options[@]}"
if $with_panel; then
  desktop_start_panel
  export VORLENDAZE_PANEL=$panel
fi
"$@"
