#!/usr/bin/env bash
# Show mode follows the display: a screen grown or shrunk by RandR while the saver runs is
# covered again by the saver's window until a key ends the saver (status 0), and tint2's panel,
# which tint2 makes anew on such a change, stays hidden until then and is back after. On Xephyr
# nested in Xvfb: its screen can be resized through RandR, Xvfb's (21.1) cannot.
#   x11_display_resized_e2e.sh SAVER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_desktop.sh"
saver=$1
command -v Xephyr >/dev/null || { echo "SKIP: no Xephyr"; exit 77; }

desktop_start -screen 0 1920x1200x24
fifo=$desktop_dir/xephyr-displayfd
mkfifo "$fifo"
Xephyr -displayfd 3 -resizeable -screen 1280x1024 -nolisten tcp -noreset 3>"$fifo" >"$desktop_dir/xephyr.log" 2>&1 &
desktop_pids+=($!)
read -r -t 20 number <"$fifo" || { cat "$desktop_dir/xephyr.log" >&2; fail "Xephyr did not start"; }
export DISPLAY=:$number
desktop_start_panel

screen_size() { xdpyinfo | awk '/dimensions:/ {print $2; exit}'; }
saver_size() { xwininfo -id "$saver_window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }

# A change that warps the pointer (Xephyr puts it in the middle of the new screen) would end
# the show mode as any pointer motion does: the pointer waits where it will be put.
for change in 1024x768:1280x1024 1280x1024:1024x768; do
  from=${change%:*} to=${change#*:}
  xrandr -s "$from" 2>/dev/null
  wait_until 10 eval '[ "$(screen_size)" = "$from" ]' || fail "the screen is not $from"
  # tint2 makes its panel anew for the new screen: the saver starts once it is there.
  panel_back() { [ -n "$(viewable_docks)" ]; }
  wait_until 10 panel_back || fail "$from: tint2 shows no panel"
  sleep 1
  xdotool mousemove $((${to%x*} / 2)) $((${to#*x} / 2))
  "$saver" >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
  saver_pid=$!
  saver_window=""
  found() { saver_window=$(xdotool search --onlyvisible --pid "$saver_pid" 2>/dev/null | head -n1); [ -n "$saver_window" ]; }
  wait_until 15 found || fail "no window of the saver: $(cat "$desktop_dir/saver.err")"
  wait_until 10 eval '[ "$(saver_size)" = "$from" ]' || fail "$from: the saver's window is $(saver_size)"
  no_panel() { [ -z "$(viewable_docks)" ]; }
  wait_until 10 no_panel || fail "$from: the panel stays mapped"

  xrandr -s "$to" 2>/dev/null
  wait_until 10 eval '[ "$(saver_size)" = "$to" ]' || fail "$from to $to: the saver's window stays $(saver_size)"
  sleep 1
  [ "$(saver_size)" = "$to" ] || fail "$from to $to: the saver's window went back to $(saver_size)"
  no_panel || fail "$from to $to: the panel is mapped again ($(viewable_docks))"
  kill -0 "$saver_pid" || fail "$from to $to: the saver ended: $(cat "$desktop_dir/saver.err")"

  xdotool key space
  wait_until 10 eval '! kill -0 $saver_pid 2>/dev/null' || fail "a key did not end the saver"
  status=0
  wait "$saver_pid" || status=$?
  [ "$status" -eq 0 ] || fail "exit status $status: $(cat "$desktop_dir/saver.err")"
  wait_until 10 panel_back || fail "$from to $to: the panel is not back after the saver"
done
echo "PASS: display resized"
