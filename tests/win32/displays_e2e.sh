#!/usr/bin/env bash
# Vorlendaze.scr on two monitors under Wine. Wine's X11 driver makes a monitor of each RandR
# output of its X server (not of RandR 1.5 monitors made with --setmonitor, so not on Xvfb; and
# a virtual desktop is always one monitor), so this runs on Xorg's dummy driver with two
# outputs, openbox as the window manager, and Wine's windows straight on the X server.
# Screenshots of the X server are compared with every state of the hue cycle on both monitors;
# monitors are unplugged, plugged and made primary while it shows. Then the processor time of
# the saver with one monitor against two, same picture, 10 s each.
#   displays_e2e.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
scr=$build/bin/Vorlendaze.scr
[ -f "$scr" ] || { echo "no $scr" >&2; exit 1; }
work=$build/e2e-displays
rm -rf "$work"
mkdir -p "$work"
log=$work/wine.log

failures=0
fail() { echo "FAIL - $scenario: $*"; failures=$((failures + 1)); ok=0; }
pass() { echo "ok   - $scenario"; }
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

# The hue cycle's states of the picture, as the native build computes them (the engine digest
# shows the Windows build's colours are the same).
cd "$root" || exit 1
[ -f build/build.ninja ] || cmake --preset native >/dev/null
cmake --build build --target x11_cycle_states -j2 >/dev/null || { echo "cannot build x11_cycle_states" >&2; exit 1; }
cycle_states=$(find "$root/build" -name x11_cycle_states -type f -perm -u+x | head -n1)

# --- the desktop ---------------------------------------------------------------------------
cat >"$work/xorg.conf" <<'EOF'
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1280x800" 83.50 1280 1352 1480 1680 800 803 809 831 -hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080"
    Virtual 3200 1080
  EndSubSection
EndSection
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
EndSection
EOF
Xorg -displayfd 3 -config "$work/xorg.conf" -noreset -nolisten tcp -logfile "$work/xorg.log" \
  3>"$work/display" >"$work/xorg.out" 2>&1 &
xorg=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xorg did not start: $(tail -5 "$work/xorg.log")" >&2; exit 1; }
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
for _ in $(seq 100); do xrandr >/dev/null 2>&1 && break; sleep 0.1; done
openbox >"$work/openbox.log" 2>&1 &
wm=$!
source "$root/tests/win32/wine_desktop.sh"
export WINEPREFIX=$build/wineprefix-displays
wine_desktop_environment
cleanup() {
  [ -n "${HOST_PID:-}" ] && { echo quit >&"${HOST[1]}"; } 2>/dev/null
  wineserver -k 2>/dev/null || true
  kill "$wm" "$xorg" 2>/dev/null
  wait "$wm" "$xorg" 2>/dev/null
}
trap cleanup EXIT

xrandr --addmode DUMMY1 1280x800
# The primary 1920 x 1080 on the left, 1280 x 800 on its right; DUMMY1 makes that one primary.
# Each change ends with a query: Wine reads the server's current configuration, which the
# dummy driver brings up to date only when it is probed.
two_monitors() {
  xrandr --output DUMMY0 --mode 1920x1080 --pos 0x0 --output DUMMY1 --mode 1280x800 --pos 1920x0 &&
    xrandr --output "${1:-DUMMY0}" --primary && xrandr >/dev/null
}
one_monitor() { xrandr --output DUMMY1 --off --output DUMMY0 --primary && xrandr >/dev/null; }
two_monitors || { echo "the X server has no second output: $(xrandr)" >&2; exit 1; }

wine_desktop_prefix "$log"
wineserver -p >>"$log" 2>&1 </dev/null

coproc HOST { exec wine "$build/bin/vorlendaze_test_host.exe" 2>>"$log"; }
ask() {
  echo "$*" >&"${HOST[1]}"
  local reply=""
  IFS= read -r -t 90 reply <&"${HOST[0]}" || reply="no-answer"
  printf '%s\n' "${reply%$'\r'}"
}
expect() {  # expect WHAT ANSWER COMMAND...
  local what=$1 want=$2 got
  shift 2
  got=$(ask "$@")
  [ "$got" = "$want" ] || { fail "$what: wanted '$want', got '$got'"; return 1; }
}
finish_saver() { [ "$(ask wait-exit 0)" = running ] && ask kill >/dev/null; return 0; }

# Wine takes the X server's layout a moment after it changed; the saver then has a second.
two="0 0 1920 1080|1920 0 3200 800"
wine_sees() { expect "Wine's monitors" "monitors $1" wait-monitors 20000 "$1"; }
scenario="Wine's monitors"
wine_sees "$two" || exit 1
scenario="the backend's display suite on two monitors"
ok=1
timeout 300 wine "$build/bin/win32_backend_tests.exe" --gtest_filter='Win32Displays.*' >"$work/backend.log" 2>&1 \
  || fail "$(grep -E 'FAILED|Failure' -A4 "$work/backend.log" | head -20)"
grep '^monitors:' "$work/backend.log" | sed 's/^/     /'
((ok)) && pass
folder=$work/saver
mkdir -p "$folder" "$work/states"
cp "$scr" "$folder/"
pic_w=161 pic_h=99
ask write-bmp $pic_w $pic_h "$(winpath "$folder/Screensaver.bmp")" >/dev/null
"$cycle_states" "$folder/Screensaver.bmp" "$work/states" || { echo "no cycle states" >&2; exit 1; }
ask program "$(winpath "$folder/Vorlendaze.scr")" >/dev/null

# Round half to even of (a - b) / 2: the picture's place on a display of size a.
centre() { local d=$(($1 - $2)) q; q=$((d / 2)); ((d % 2 != 0 && q % 2 != 0)) && q=$((q + 1)); echo $q; }
# states_now X,Y,W,H...: one screenshot of the X server; the pass state each of these displays
# (X server coordinates) shows, white around the centred picture, or "none".
states_now() {
  import -window root -depth 8 "rgb:$work/now.rgb" 2>/dev/null || { echo none; return; }
  local screen_w
  screen_w=$(xdpyinfo | sed -n 's/ *dimensions: *\([0-9]*\)x.*/\1/p')
  local display out=()
  for display in "$@"; do
    IFS=, read -r x y w h <<<"$display"
    python3 - "$work/now.rgb" "$work/display.rgb" "$screen_w" "$x" "$y" "$w" "$h" <<'PY'
import sys
shot, out, W, x, y, w, h = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
data = open(shot, 'rb').read()
open(out, 'wb').write(b''.join(data[((y + r) * W + x) * 3:((y + r) * W + x + w) * 3] for r in range(h)))
PY
    out+=("$(python3 "$root/tests/support/cycle_state.py" screen "$work/display.rgb" "$work/states" \
      "$(centre "$w" $pic_w)" "$(centre "$h" $pic_h)" $pic_w $pic_h "$w" "$h")")
  done
  echo "${out[*]}"
}
# The same pass on every display: the same state, or one pass apart (a frame caught between).
same_pass() {
  local first=$1 s
  shift
  for s in "$@"; do
    [ "$s" = none ] || [ "$first" = none ] && return 1
    local d=$((s - first))
    ((d >= -1 && d <= 1)) || { [ "$first" = 71 ] && [ "$s" = 1 ]; } || { [ "$first" = 1 ] && [ "$s" = 71 ]; } \
      || return 1
  done
}
# looks WHAT DISPLAY...: of 10 screenshots, most show an exact state on each display, the same
# pass on all of them, and the states move on.
looks() {
  local what=$1 states seen=0 firsts=()
  shift
  for _ in $(seq 10); do
    states=$(states_now "$@")
    # shellcheck disable=SC2086
    if same_pass $states; then seen=$((seen + 1)); firsts+=("${states// //}"); fi
    sleep 0.2
  done
  echo "     $what: ${firsts[*]}"
  ((seen >= 6)) || fail "$what: only $seen of 10 screenshots show the same exact pass on every display"
  [ "$(printf '%s\n' "${firsts[@]%%/*}" | sort -u | wc -l)" -ge 3 ] || fail "$what: the states do not move"
}
left_display=0,0,1920,1080
right_display=1920,0,1280,800

# --- two monitors ----------------------------------------------------------------------------
scenario="show mode covers both monitors, the same pass centred on each, pixel for pixel"
ok=1
xdotool mousemove 300 300
ask start /s >/dev/null
expect "a window on each monitor" "windows $two" wait-windows 30000 "$two"
looks "pass states, left|right" "$left_display" "$right_display"
((ok)) && pass

scenario="a second show while one shows exits 0 at once; a preview still runs"
ok=1
expect "the second show" "exited 0" second 20000 /s
expect "the first still covers both" "windows $two" windows
ask show-host >/dev/null
expect "a preview beside it" running second 8000 "/p {host}"
ask hide-host >/dev/null
expect "the first still runs" running wait-exit 0
((ok)) && pass

scenario="the right monitor unplugged and plugged again while it shows"
ok=1
one_monitor
wine_sees "0 0 1920 1080"
expect "only the left covered within a second" "windows 0 0 1920 1080" wait-windows 1000 "0 0 1920 1080"
expect "still running" running wait-exit 0
looks "pass states, left alone" "$left_display"
two_monitors
wine_sees "$two"
expect "both covered again within a second" "windows $two" wait-windows 1000 "$two"
looks "pass states, left|right" "$left_display" "$right_display"
((ok)) && pass

scenario="the right monitor made primary while it shows: both stay covered, a key ends it"
ok=1
two_monitors DUMMY1
wine_sees "0 0 1280 800|-1920 0 0 1080"
expect "both covered within a second" "windows -1920 0 0 1080|0 0 1280 800" wait-windows 1000 "-1920 0 0 1080|0 0 1280 800"
expect "still running" running wait-exit 1000
looks "pass states, left|right" "$left_display" "$right_display"
xdotool key a
expect "ended by the key" "exited 0" wait-exit 10000
finish_saver
((ok)) && pass
two_monitors
wine_sees "$two"

scenario="the pointer's square on the second monitor, where the pointer was"
ok=1
xdotool mousemove 2500 400
ask start /s >/dev/null
expect "a window on each monitor" "windows $two" wait-windows 30000 "$two"
sleep 1
xdotool mousemove 2510 410  # inside: columns 2485..2514, rows 385..414
expect "still running after a move inside the square" running wait-exit 1500
xdotool mousemove 2520 400
expect "ended by the pointer leaving" "exited 0" wait-exit 10000
finish_saver
((ok)) && pass

# --- what the second monitor costs -----------------------------------------------------------
# Processor time of the saver's process (utime + stime) over 10 s once it shows.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
cost() {
  local pid before after
  xdotool mousemove 300 300
  ask start /s >/dev/null
  ask wait-windows 30000 "$1" >/dev/null
  sleep 2
  pid=$(pgrep -n -f 'Vorlendaze\.scr /s$') || { echo "?"; return; }
  before=$(cpu_ticks "$pid")
  sleep 10
  after=$(cpu_ticks "$pid")
  xdotool key Escape
  ask wait-exit 10000 >/dev/null
  finish_saver
  echo $(((after - before) * 1000 / $(getconf CLK_TCK)))
}
one_monitor
wine_sees "0 0 1920 1080"
one_ms=$(cost "0 0 1920 1080")
two_monitors
wine_sees "$two"
two_ms=$(cost "$two")
echo "     processor time over 10 s, ${pic_w} x ${pic_h} picture: one monitor ${one_ms} ms, two monitors ${two_ms} ms"

echo
if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
