#!/usr/bin/env bash
# Passes follow the display's real refresh, whatever RandR says of it: on Xvfb whose vertical
# blank runs at FPS (-fakescreenfps) while RandR reports RANDR_HZ for its mode (0: Xvfb's own
# mode, which has no timings; else a 1280 × 800 mode made with those timings), the passes the
# saver shows, counted from outside through the Present extension's reports on its window,
# come at the display's rate over the refreshes a pass takes (at most 60 a second), in show
# mode and in a host's window (--window-id), and still after RandR reports another mode (of
# another made-up rate) while the saver runs.
#   x11_pacing_e2e.sh FPS RANDR_HZ SAVER PREVIEW_HOST FRAME_COUNTER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_desktop.sh"
source "$here/../support/saver_process.sh"
fps=$1 randr_hz=$2 saver=$3 preview_host=$4 frame_counter=$5
seconds=4

desktop_start -fakescreenfps "$fps" -screen 0 1280x800x24
# made_up_mode NAME HZ: a 1280 × 800 mode whose timings say HZ, chosen for the screen. A mode's
# rate is its pixel clock over its total pixels: 1600 × 820 of them.
made_up_mode() {
  local clock
  clock=$(python3 -c "print(f'{1600 * 820 * $2 / 1e6:.4f}')")
  xrandr --newmode "$1" "$clock" 1280 1300 1400 1600 800 801 804 820
  xrandr --addmode screen "$1"
  xrandr --output screen --mode "$1"
}
[ "$randr_hz" = 0 ] || made_up_mode made-up "$randr_hz"

reported=$(xrandr --verbose | awk '/\*current/ {current=1} current && /v:/ {print $NF; exit}')
echo "RandR reports ${reported:-nothing} for a vertical blank at $fps Hz"

# What a pass takes at that rate: the fewest refreshes that keep to 60 passes a second.
refreshes_per_pass=$(python3 -c "
n = 1
while $fps / n > 60.5: n += 1
print(n)")
expected=$(python3 -c "print($fps / $refreshes_per_pass)")

# count_passes WINDOW WHAT: the passes shown in $seconds s keep to the pacing: most of them the
# refreshes a pass takes after the one before, as the server counts its refreshes (a loaded
# machine may stretch its seconds or make the saver late for a refresh; the count of refreshes
# between passes is what the saver decides), never more than 60 a second, and no fewer than a
# pass every two refreshes it should take.
count_passes() {
  local frames elapsed span median least
  { read -r _ frames _ elapsed; read -r _; read -r _ _ span _ median _ least; } < <("$frame_counter" "$1" "$seconds")
  echo "$2: $frames passes in $elapsed s ($(python3 -c "print(round($frames / $elapsed, 1))") a second, $expected expected)," \
       "over $span refreshes: $median between passes (least $least), $refreshes_per_pass expected"
  python3 - "$frames" "$elapsed" "$span" "$median" "$refreshes_per_pass" "$2" <<'PY' || exit 1
import math, sys
frames, elapsed, span, median, n, what = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
cap = math.floor(elapsed * 60) + 2
if frames > cap: sys.exit(f"FAIL: {what}: {frames} passes in {elapsed} s, more than {cap}")
if median != n: sys.exit(f"FAIL: {what}: passes {median:g} refreshes apart, not {n}")
if frames < span / (2 * n): sys.exit(f"FAIL: {what}: {frames} passes over {span} refreshes")
PY
}

start_saver() {
  "$saver" "$@" >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
  saver_pid=$!
}
stop_saver() {
  kill -TERM "$saver_pid"
  expect_exit 0 5 "$1: SIGTERM"
}

# Show mode: the pointer stays where it is, so only the signal ends it.
xdotool mousemove 40 40
start_saver
window=""
found() { window=$(xdotool search --onlyvisible --name '^Form6$' 2>/dev/null | head -n1); [ -n "$window" ]; }
wait_until 15 found || fail "show mode: no window"
sleep 1  # the rate measured from the first frames
count_passes "$window" "show mode"
made_up_mode changed 75
sleep 1
count_passes "$window" "show mode, RandR's mode changed to a made-up 75 Hz one"
stop_saver "show mode"

# A host's window.
"$preview_host" >"$desktop_dir/host.out" &
desktop_pids+=($!)
wait_until 10 test -s "$desktop_dir/host.out" || fail "the host did not start"
host=$(cat "$desktop_dir/host.out")
start_saver --window-id "$host"
embedded() { window=$(xwininfo -children -id "$host" | awk '/"Form6"/ {print $1; exit}'); [ -n "$window" ]; }
wait_until 15 embedded || fail "--window-id: no window inside the host"
sleep 1
count_passes "$window" "--window-id"
stop_saver "--window-id"
echo "PASS: $fps Hz, RandR ${randr_hz}"
