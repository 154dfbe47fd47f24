#!/usr/bin/env bash
# What a second display costs: the saver in show mode with the bundled picture on Xorg's dummy
# driver, for SECONDS with one monitor (1920 x 1080) and then with two (and 1280 x 800 beside
# it); the processor time of the saver and of the X server over that time, and the passes the
# primary's window showed (counted from outside, x11_frame_counter).
#   bench/x11/x11_displays_cost.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-10}
source "$here/../../tests/x11/x11_desktop.sh"
source "$here/../../tests/x11/x11_two_monitors.sh"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

two_monitors_start
xorg=${desktop_pids[-1]}
for displays in 1 2; do
  if [ "$displays" = 1 ]; then xrandr --output DUMMY1 --off; else monitors_lay_out left; fi
  xdotool mousemove 960 540
  "$build/bin/vorlendaze" >"$desktop_dir/saver.out" 2>&1 &
  saver=$!
  windows() { [ "$(xdotool search --onlyvisible --pid "$saver" 2>/dev/null | wc -l)" -eq "$displays" ]; }
  wait_until 20 windows || fail "$displays displays: not one window each"
  sleep 2  # past the start-up
  window=$(xdotool search --onlyvisible --pid "$saver" | head -n1)
  saver_before=$(cpu_ticks "$saver")
  xorg_before=$(cpu_ticks "$xorg")
  counted=$("$build/bin/x11_frame_counter" "$window" "$seconds")
  saver_cpu=$(($(cpu_ticks "$saver") - saver_before))
  xorg_cpu=$(($(cpu_ticks "$xorg") - xorg_before))
  kill "$saver"
  wait "$saver" 2>/dev/null || true
  read -r _ frames _ elapsed < <(echo "$counted" | head -n1)
  python3 - "$displays" "$frames" "$elapsed" "$saver_cpu" "$xorg_cpu" "$ticks" <<'PY'
import sys
displays, frames, elapsed, saver, xorg, ticks = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), *map(int, sys.argv[4:])
share = lambda t: 100.0 * t / ticks / elapsed
print(f"{displays} display(s): {frames / elapsed:5.1f} passes/s  CPU saver {share(saver):5.1f} % "
      f"({saver / ticks:.2f} s in {elapsed:.1f} s)  X server {share(xorg):5.1f} %")
PY
done
