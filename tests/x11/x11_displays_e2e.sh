#!/usr/bin/env bash
# Show mode on two monitors of different sizes (Xorg's dummy driver, RandR 1.5): every monitor
# covered by a window of its own, white, with the same pass of the picture centred on each, the
# panels hidden on both; monitors switched off, back on, set and deleted by RandR while it shows
# are covered and dropped within a second (on an idle machine); a new primary keeps it running, the pointer's square
# still around the pointer.
#   x11_displays_e2e.sh SCENARIO SAVER CYCLE_STATES
# SCENARIO: covers-left, covers-right, covers-small-right (the layouts of x11_two_monitors.sh,
# under openbox with tint2's panel on every monitor), covers-xinerama (two X screens joined by
# Xinerama, no RandR), covers-no-wm (no window manager, no panel), pointer-other (the pointer
# starting on the other monitor), changes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_desktop.sh"
source "$here/x11_two_monitors.sh"
source "$here/../support/saver_process.sh"
scenario=$1
saver=$2
cycle_states=$3
picture=$(dirname "$saver")/Screensaver.bmp
read -r picture_width picture_height < <(identify -format '%w %h\n' "$picture")

if [ "$scenario" = covers-xinerama ]; then xinerama_start; else two_monitors_start; fi
mkdir "$desktop_dir/states"
"$cycle_states" "$picture" "$desktop_dir/states" >/dev/null || fail "x11_cycle_states"

start_saver() {
  "$saver" "$@" >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
  saver_pid=$!
}

# The monitors as RandR lists them (Xinerama's heads without RandR): "W H X Y" a line, the
# primary first.
monitors() {
  if ! xrandr --listmonitors >/dev/null 2>&1; then
    xdpyinfo -ext XINERAMA | awk '/head #/ {split($3, s, "x"); split($5, p, ","); print s[1], s[2], p[1], p[2]}'
    return
  fi
  xrandr --listmonitors | awk 'NR > 1 {
      split($3, g, /[\/x+]/); line = g[1] " " g[3] " " g[5] " " g[6]
      if ($2 ~ /\*/) primary = line; else others = others line "\n"
    } END { printf "%s\n%s", primary, others }' | sed '/^$/d'
}
# The saver's viewable windows: "W H X Y" a line, sorted.
saver_windows() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$saver_pid" 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null |
      awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2}
           END {print w, h, x, y}'
  done | sort
}
covered() { [ "$(saver_windows)" = "$(monitors | sort)" ]; }

# within MS WHAT COMMAND...: COMMAND succeeds in a look started within MS milliseconds (every
# 50 ms); says how long it took. MS is what an idle machine gives (the saver looks every 400 ms);
# a busy one slows the server, the saver and each look alike, so the check fails only past three
# times that (six under the sanitizers): a change the saver never sees is still caught.
within() {
  local ms=$1 what=$2
  local bound=$((ms * 3))
  [ -z "${VORLENDAZE_SANITIZE:-}" ] || bound=$((bound * 2))
  shift 2
  local start now took
  start=$(date +%s%N)
  until "$@"; do
    now=$(date +%s%N)
    (((now - start) / 1000000 < bound)) || fail "$what: not within $bound ms"
    sleep 0.05
  done
  took=$((($(date +%s%N) - start) / 1000000))
  if ((took > ms)); then echo "$what: $took ms (over $ms ms: a busy machine)"; else echo "$what: $took ms"; fi
}

# states_on_monitors: the pass state (0..71, or none) that each monitor shows, in monitors'
# order, from one screenshot of the whole screen: white everywhere on it but the picture,
# centred by the saver's rounding (Round: ties to even, as Python's round).
states_on_monitors() {
  local screen_w
  screen_w=$(xdpyinfo | awk '/dimensions:/ {split($2, s, "x"); print s[1]}')
  import -window root -depth 8 "rgb:$desktop_dir/screen.rgb"
  python3 - "$here/../support" "$desktop_dir" "$screen_w" "$picture_width" "$picture_height" "$(monitors)" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import cycle_state
folder, screen_w, pw, ph, monitors = sys.argv[2], *map(int, sys.argv[3:6]), sys.argv[6]
screen = open(f'{folder}/screen.rgb', 'rb').read()
for i, line in enumerate(monitors.split('\n')):
    if not line.strip():
        continue
    w, h, x, y = map(int, line.split())
    with open(f'{folder}/monitor{i}.rgb', 'wb') as f:
        for row in range(y, y + h):
            f.write(screen[(row * screen_w + x) * 3:(row * screen_w + x + w) * 3])
    state = cycle_state.from_screen([f'{folder}/monitor{i}.rgb', f'{folder}/states', str(round(w / 2 - pw / 2)),
                                     str(round(h / 2 - ph / 2)), str(pw), str(ph), str(w), str(h)])
    print('none' if state is None else state)
PY
}

# The same pass on every monitor: the same state, or one frame apart (a screenshot taken between
# the primary's present and the other's); three different passes seen so. A look takes seconds on
# a busy machine (a screenshot of every monitor against each state): they get minutes.
same_pass_states=()
same_pass() {
  local states
  mapfile -t states < <(states_on_monitors)
  local first=${states[0]}
  [ "$first" != none ] || return 1
  local state
  for state in "${states[@]}"; do
    [ "$state" != none ] || return 1
    local apart=$((state - first))
    ((apart >= -1 && apart <= 1)) || [ "$state:$first" = "1:71" ] || [ "$state:$first" = "71:1" ] ||
      [ "$state:$first" = "1:70" ] || [ "$state:$first" = "70:1" ] || return 1
  done
  [[ " ${same_pass_states[*]} " == *" $first "* ]] || same_pass_states+=("$first")
  [ ${#same_pass_states[@]} -ge 3 ]
}
expect_same_pass() {
  same_pass_states=()
  wait_until 150 same_pass || fail "$1: no three passes alike on $(monitors | wc -l) monitors (last: $(states_on_monitors | tr '\n' ' '))"
}

# cursor_drawn: whether the server draws a pointer image with any pixel not fully transparent
# where the pointer is (XFixes' cursor image, through ctypes).
cursor_drawn() {
  python3 - <<'PY'
import ctypes, sys
x11, xfixes = ctypes.CDLL('libX11.so.6'), ctypes.CDLL('libXfixes.so.3')
class Image(ctypes.Structure):
    _fields_ = [('x', ctypes.c_short), ('y', ctypes.c_short), ('width', ctypes.c_ushort), ('height', ctypes.c_ushort),
                ('xhot', ctypes.c_ushort), ('yhot', ctypes.c_ushort), ('serial', ctypes.c_ulong),
                ('pixels', ctypes.POINTER(ctypes.c_ulong)), ('atom', ctypes.c_ulong), ('name', ctypes.c_char_p)]
x11.XOpenDisplay.restype = ctypes.c_void_p
xfixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
display = x11.XOpenDisplay(None)
major, minor = ctypes.c_int(4), ctypes.c_int(0)
xfixes.XFixesQueryVersion(display, ctypes.byref(major), ctypes.byref(minor))
image = xfixes.XFixesGetCursorImage(display).contents
sys.exit(0 if any(image.pixels[i] >> 24 for i in range(image.width * image.height)) else 1)
PY
}

panels_hidden() { [ -z "$(viewable_docks)" ]; }
two_panels() { [ "$(viewable_docks | wc -l)" -ge 2 ]; }

# start_show_mode [N]: the pointer on the primary (the Nth monitor) 60 pixels in from its corner,
# the saver started, every monitor covered.
start_show_mode() {
  local w h x y
  read -r w h x y < <(monitors | head -n "${1:-1}" | tail -n1)
  xdotool mousemove $((x + 60)) $((y + 60))
  start_saver
  wait_until 15 covered || fail "the saver's windows ($(saver_windows | tr '\n' ';')) are not the monitors ($(monitors | tr '\n' ';')): $(cat "$desktop_dir/saver.err")"
}

end_with_key() {
  xdotool key space
  expect_exit 0 10 "$1: a key"
}

case $scenario in
  covers-left | covers-right | covers-small-right)
    monitors_lay_out "${scenario#covers-}"
    desktop_start_panel
    wait_until 15 two_panels || fail "tint2 shows no panel on each monitor"
    start_show_mode
    wait_until 10 panels_hidden || fail "a panel stays mapped: $(viewable_docks)"
    wait_until 10 eval '! cursor_drawn' || fail "the pointer is drawn over the primary's window"
    expect_same_pass "${scenario#covers-}"
    saver_running || fail "the saver ended: $(cat "$desktop_dir/saver.err")"
    end_with_key "$scenario"
    wait_until 10 two_panels || fail "the panels are not back"
    ;;
  covers-xinerama)
    desktop_start_panel
    wait_until 15 two_panels || fail "tint2 shows no panel on each head"
    start_show_mode
    wait_until 10 panels_hidden || fail "a panel stays mapped: $(viewable_docks)"
    expect_same_pass "Xinerama"
    end_with_key "$scenario"
    wait_until 10 two_panels || fail "the panels are not back"
    ;;
  pointer-other)
    # The pointer starts on the other monitor: its square lies there, the pointer hidden there
    # as on the primary; moving inside goes on. That monitor switched off, the server puts the
    # pointer at the edge of what is left, which is no motion of the user's: the square follows
    # it there, and leaving it then ends the saver.
    desktop_start_panel
    cursor_drawn || fail "no pointer drawn before the saver starts"
    start_show_mode 2
    wait_until 10 eval '! cursor_drawn' || fail "the pointer is drawn over the other monitor's window"
    xdotool mousemove 1990 70  # started at (1980, 60)
    expect_still_running 1 "moved inside the square on the other monitor"
    xrandr --output DUMMY1 --off
    within 1000 "the pointer's monitor switched off, its window gone" covered
    expect_still_running 1 "the pointer's monitor switched off"
    [ "$(xdotool getmouselocation | cut -d' ' -f1-2)" = "x:1919 y:70" ] || fail "the pointer is at $(xdotool getmouselocation)"
    xdotool mousemove 1910 75
    expect_still_running 1 "moved inside the square where the server put the pointer"
    xdotool mousemove 1880 70
    expect_exit 0 5 "moved out of the square"
    ;;
  covers-no-wm)
    start_show_mode
    expect_same_pass "no window manager"
    end_with_key "$scenario"
    ;;
  changes)
    desktop_start_panel
    start_show_mode
    wait_until 10 panels_hidden || fail "a panel stays mapped"
    expect_same_pass "at the start"

    xrandr --output DUMMY1 --off
    within 1000 "DUMMY1 switched off, its window gone" covered
    expect_same_pass "DUMMY1 off"
    xrandr --fb 3200x1080 --output DUMMY1 --mode 1280x800 --pos 1920x0
    within 1000 "DUMMY1 on again, covered" covered
    expect_same_pass "DUMMY1 on again"

    # A monitor that RandR is only told of (no output): no event comes.
    xrandr --output DUMMY1 --off
    xrandr --fb 3200x1080
    xrandr --setmonitor B 1280/339x800/212+1920+0 none
    within 1000 "monitor B set, covered" covered
    expect_same_pass "monitor B"
    xrandr --delmonitor B
    within 1000 "monitor B deleted, its window gone" covered
    panels_hidden || fail "a panel came back with the changes: $(viewable_docks)"

    # A new primary on the right: screen coordinates start there now; nothing moved for the user.
    xrandr --fb 3200x1080 --output DUMMY1 --mode 1280x800 --pos 1920x0
    within 1000 "DUMMY1 on, covered" covered
    xrandr --output DUMMY1 --primary
    within 1000 "DUMMY1 primary, covered" covered
    expect_same_pass "DUMMY1 primary"
    saver_running || fail "a new primary ended the saver: $(cat "$desktop_dir/saver.err")"
    # The pointer is still in its square: moving inside goes on, leaving it ends the saver.
    xdotool mousemove 70 70
    expect_still_running 1 "moved inside the square"
    xdotool mousemove 120 60
    expect_exit 0 5 "moved out of the square"
    wait_until 10 two_panels || fail "the panels are not back"
    ;;
  *)
    fail "no scenario $scenario"
    ;;
esac
echo "PASS: $scenario"
