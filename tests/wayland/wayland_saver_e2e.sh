#!/usr/bin/env bash
# The saver's show mode end to end on real Wayland compositors: headless sway (layer-shell) with
# a waybar panel, and headless Weston (no layer-shell: the fullscreen fallback). Keys from wtype,
# the pointer from wayland_virtual_pointer, captures from grim, frames counted from outside in
# the saver's WAYLAND_DEBUG log.
#   wayland_saver_e2e.sh SCENARIO SAVER VIRTUAL_POINTER CYCLE_STATES
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wayland_desktop.sh"
scenario=$1
saver=$2
virtual_pointer=$3
cycle_states=$4
source "$here/wayland_saver_checks.sh"

# The virtual pointer: start_pointer makes it (the seat gains a pointer), point_at X Y moves it.
start_pointer() {
  mkfifo "$desktop_dir/pointer.in"
  "$virtual_pointer" "$1" "$2" <"$desktop_dir/pointer.in" >"$desktop_dir/pointer.out" 2>&1 &
  desktop_pids+=($!)
  exec 7>"$desktop_dir/pointer.in"
  wait_until 10 grep -q ready "$desktop_dir/pointer.out" || fail "no virtual pointer: $(cat "$desktop_dir/pointer.out")"
}
point_at() {
  local before
  before=$(grep -c ok "$desktop_dir/pointer.out" || true)
  echo "$1 $2" >&7
  wait_until 5 eval '[ "$(grep -c ok "$desktop_dir/pointer.out")" -gt '"$before"' ]' || fail "the pointer did not move"
}

# Two outputs: HEADLESS-1 (1920 x 1080, the primary) and HEADLESS-2 (1280 x 800) on its right.
# (HEADLESS-1 placed first: sway would put an output placed by nobody after the others.)
second_output() {
  swaymsg output HEADLESS-1 pos 0 0 >/dev/null
  swaymsg create_output >/dev/null
  swaymsg output HEADLESS-2 mode "${1:-1280x800}" pos 1920 0 >/dev/null
}
# output_place NAME: "X Y WIDTH HEIGHT" of the output in the layout, its size in its own pixels.
output_place() {
  swaymsg -t get_outputs | python3 -c "
import json, sys
for o in json.load(sys.stdin):
    if o['name'] == '$1': print(o['rect']['x'], o['rect']['y'], o['current_mode']['width'], o['current_mode']['height'])"
}
# state_on NAME: the pass state the output shows on its own (grim of that output).
state_on() {
  local shot=$desktop_dir/$1.ppm place
  grim -o "$1" -t ppm "$shot" 2>/dev/null || return 1
  read -r -a place < <(output_place "$1")
  state_in "$shot" 0 0 "${place[2]}" "${place[3]}"
}
# Both outputs (unscaled) show a pass state in one capture of the layout, the same pass or two
# that follow each other.
states_on_both() {
  local shot=$desktop_dir/layout.ppm one two
  grim -t ppm "$shot" 2>/dev/null || return 1
  read -r -a one < <(output_place HEADLESS-1)
  read -r -a two < <(output_place HEADLESS-2)
  white_in "$shot" "${one[@]}" && white_in "$shot" "${two[@]}" || return 1
  first=$(state_in "$shot" "${one[@]}") && second=$(state_in "$shot" "${two[@]}") && [ -n "$first" ] && [ -n "$second" ] &&
    python3 -c "import sys; sys.exit(($first - $second) % 72 not in (0, 1, 71))"
}
# Every pixel of the output's last column and last row is white: nothing of the desktop shows
# beside the saver (grim shows a fractionally scaled output at its rounded size).
edges_white() {
  local shot=$desktop_dir/edges.ppm
  grim -o "$1" -t ppm "$shot" 2>/dev/null || return 1
  python3 - "$shot" <<'PY2'
import sys
data = open(sys.argv[1], 'rb').read()
magic, size, depth, body = data.split(b'\n', 3)
width, height = map(int, size.split())
last_row = body[(height - 1) * width * 3:height * width * 3]
last_column = b''.join(body[(y * width + width - 1) * 3:(y * width + width) * 3] for y in range(height))
sys.exit(last_row != b'\xff' * len(last_row) or last_column != b'\xff' * len(last_column))
PY2
}

# first_frame_on_new_output LOG: milliseconds from the last wl_output the saver's WAYLAND_DEBUG
# log announces to the first frame committed on a surface other than the first one.
first_frame_on_new_output() {
  python3 - "$1" <<'PY2'
import re, sys
lines = open(sys.argv[1], errors='replace').read().splitlines()
announced = first_surface = None
for line in lines:
    m = re.match(r'\[\s*([\d.]+)\]\s+(->)?\s*(\S+)', line)
    if not m: continue
    t, what = float(m.group(1)), m.group(3)
    if first_surface is None and 'get_layer_surface' in line:
        first_surface = re.search(r'(wl_surface@\d+)', line).group(1)
    if 'global(' in what and '"wl_output"' in line: announced = t
    if announced and what.endswith('.attach(') is False and '.attach(' in what and not what.startswith(first_surface + '.'):
        print(round(t - announced)); break
PY2
}

case $scenario in
  two-outputs)
    # Both outputs covered, each with the same pass centred on it; the square lies where the
    # pointer is, on the second output; a key from either ends it.
    sway_start 1920x1080@60Hz
    second_output
    place_picture 1920 1080
    start_pointer 3200 1080
    point_at 2500 300
    start_show_mode
    wait_until 10 states_on_both || fail "not both outputs in the same pass state: ${first:-none} and ${second:-none}"
    echo "pass states: $first on HEADLESS-1, $second on HEADLESS-2"
    moved() { states_on_both && [ "$first" != "$before" ]; }
    before=$first
    wait_until 10 moved || fail "the states did not change on both: $before, then ${first:-none} and ${second:-none}"
    point_at 2514 314
    expect_still_running 0.3 "the pointer inside the square on the second output"
    point_at 2515 300
    expect_exit 0 5 "the pointer out of the square on the second output"
    ;;

  output-added)
    # An output made while it shows is covered within a second or two; the saver goes on.
    sway_start 1920x1080@60Hz
    place_picture 1920 1080
    start_pointer 1920 1080
    point_at 640 400
    start_show_mode WAYLAND_DEBUG=1
    second_output
    added=$(date +%s.%N)
    both_white() {
      local one two
      grim -t ppm "$desktop_dir/layout.ppm" 2>/dev/null || return 1
      read -r -a one < <(output_place HEADLESS-1)
      read -r -a two < <(output_place HEADLESS-2)
      white_in "$desktop_dir/layout.ppm" "${one[@]}" && white_in "$desktop_dir/layout.ppm" "${two[@]}"
    }
    wait_until 60 both_white || fail "the new output is not covered"
    # (Headless sway's captures of an output it has just made lag seconds behind its frames.)
    echo "the new output captured white $(python3 -c "print(round($(date +%s.%N) - $added, 2))") s after it came;" \
      "its first frame committed $(first_frame_on_new_output "$desktop_dir/saver.err") ms after the compositor told of it"
    wait_until 20 states_on_both || fail "the new output is not in the pass of the first: ${first:-none}, ${second:-none}"
    expect_still_running 0.5 "an output added"
    press Escape
    expect_exit 0 5 "Escape"
    ;;

  output-changes)
    # Turning the outputs off and on again, moving one and giving the other a new mode while
    # it shows, with the pointer still: it goes on, in exact states on both after each.
    # (Headless sway 1.7 refuses to turn its outputs off or disable them, "Unsupported output
    # state fields", but sends the pointer a leave and an enter all the same.)
    sway_start 1920x1080@60Hz
    second_output
    place_picture 1920 1080
    start_pointer 3200 1080
    point_at 700 500
    start_show_mode WAYLAND_DEBUG=1
    wait_until 10 states_on_both || fail "not both outputs in the same pass state"
    swaymsg "output * dpms off" >/dev/null || true
    expect_still_running 1 "dpms off"
    off_frames=$(commits "$desktop_dir/saver.err" -1 0)
    swaymsg "output * dpms on" >/dev/null || true
    expect_still_running 1 "dpms on"
    echo "frames in the second after dpms off: $off_frames (the outputs stay on here)"
    before=$first
    carried_on() { states_on_both && [ "$first" != "$before" ]; }
    wait_until 10 carried_on || fail "dpms on: not both in a new pass state (${first:-none}, ${second:-none})"
    # (The virtual pointer's place is a share of the layout: the mode back before it moves.)
    for change in "output HEADLESS-1 pos 0 0" "output HEADLESS-2 mode 1024x768" "output HEADLESS-2 mode 1280x800" \
                  "output HEADLESS-1 disable"; do
      swaymsg "$change" >/dev/null || true
      expect_still_running 1 "$change"
      wait_until 10 states_on_both || fail "$change: not both in a pass state (${first:-none}, ${second:-none})"
    done
    point_at 710 510
    expect_still_running 0.3 "the pointer inside the square after the changes"
    point_at 730 500
    expect_exit 0 5 "the pointer out of the square after the changes"
    ;;

  scales)
    # Scale 2, then 1.2 (which wlroots rounds down to 1599 x 899 units) on the output under the
    # pointer, which stays still: it goes on, pixel for pixel at 2, and at 1.2 nothing of the
    # desktop shows in the last column or row.
    sway_start 1920x1080@60Hz
    second_output
    place_picture 1920 1080
    start_pointer 3200 1080
    point_at 900 400
    start_show_mode
    swaymsg output HEADLESS-1 scale 2 >/dev/null
    expect_still_running 1 "scale 2"
    for output in HEADLESS-1 HEADLESS-2; do
      wait_until 10 eval '[ -n "$(state_on $output)" ]' || fail "scale 2: $output shows no pass state pixel for pixel"
    done
    for scale in 1.2 1.3; do
      swaymsg output HEADLESS-1 scale $scale >/dev/null
      expect_still_running 1 "scale $scale"
      wait_until 10 edges_white HEADLESS-1 || fail "scale $scale: the desktop shows at the output's last column or row"
      wait_until 10 edges_white HEADLESS-2 || fail "scale $scale: the other output is not covered"
    done
    press Escape
    expect_exit 0 5 "Escape"
    ;;

  second-output-cost)
    # The processor time of the saver over 10 s on one output, then on two (the same picture).
    cost() {
      start_show_mode
      sleep 2
      local before
      before=$(cpu_seconds "$saver_pid")
      sleep 10
      python3 -c "print(round($(cpu_seconds "$saver_pid") - $before, 2))"
      kill -TERM "$saver_pid"
      expect_exit 0 5 "SIGTERM" >&2
    }
    sway_start 1920x1080@60Hz
    place_picture 1920 1080
    one=$(cost)
    second_output
    two=$(cost)
    echo "processor time in 10 s: $one s on one output, $two s on two (1920 x 1080 and 1280 x 800)"
    ;;

  show)
    sway_start 1920x1080@60Hz
    waybar_start
    place_picture 1920 1080
    start_pointer 1920 1080
    point_at 200 900  # over the white, away from the picture
    start_show_mode
    capture "$desktop_dir/one.ppm"
    first=$(pass_state "$desktop_dir/one.ppm")
    [ -n "$first" ] || fail "the picture at ($left, $top) is no pass state of it (cursor, scaling, place?)"
    # White over the panel, around the picture and under the pointer (no cursor drawn).
    for point in 3,3 960,15 1900,20 "$((left - 1)),$((top + 10))" "$((left + picture_width)),$((top + 10))" \
                 "$((left + 10)),$((top - 1))" "$((left + 10)),$((top + picture_height))" 1919,1079 \
                 200,900 201,901 205,905 210,915; do
      is_white "$(pixels "$desktop_dir/one.ppm" "$point")" || fail "($point) is $(pixels "$desktop_dir/one.ppm" "$point"), not white"
    done
    moved() { capture "$desktop_dir/two.ppm"; second=$(pass_state "$desktop_dir/two.ppm"); [ -n "$second" ] && [ "$second" != "$first" ]; }
    wait_until 10 moved || fail "the states did not change: pass $first, then ${second:-none}"
    press Escape
    expect_exit 0 5 "Escape"
    ;;

  keys)
    sway_start 1920x1080@60Hz
    place_picture 1920 1080
    for key in a Return Shift_L; do
      start_show_mode
      press "$key"
      expect_exit 0 5 "key $key"
    done
    ;;

  pointer)
    sway_start 1920x1080@60Hz
    place_picture 1920 1080
    start_pointer 1920 1080
    point_at 640 400
    start_show_mode
    # Seen at (640, 400): the square covers 625..654 × 385..414.
    for point in "640 400" "650 410" "625 385" "654 414" "654 385" "625 414" "640 400"; do
      point_at $point
      expect_still_running 0.2 "pointer at ($point), inside the square"
    done
    point_at 655 400  # one pixel right of the square
    expect_exit 0 5 "pointer out of the square"
    ;;

  pointer-later)
    # No pointer when the saver starts: only a key would end it, until a pointer arrives; the
    # square is where it is first reported on the surface.
    sway_start 1920x1080@60Hz
    place_picture 1920 1080
    start_show_mode
    expect_still_running 1 "no pointer yet"
    # sway's cursor is where the new pointer arrives: the surface first hears of it there.
    swaymsg seat seat0 cursor set 300 700 >/dev/null
    start_pointer 1920 1080
    expect_still_running 0.3 "the pointer arrived at (300, 700)"
    for point in "310 710" "286 686" "313 713"; do
      point_at $point
      expect_still_running 0.2 "pointer at ($point), inside the square"
    done
    point_at 300 716
    expect_exit 0 5 "pointer out of the square placed where it arrived"
    ;;

  pacing-60|pacing-144)
    hz=${scenario#pacing-}
    sway_start 1920x1080@${hz}Hz
    place_picture 1920 1080
    start_show_mode WAYLAND_DEBUG=1
    sleep 4.5
    frames=$(commits "$desktop_dir/saver.err" 1 4)
    # Never more than 60 a second, whatever the refresh (144 Hz: one pass per three refreshes).
    passes_per_second=$(python3 -c "
r = $hz; n = 1
while r / n > 60.5: n += 1
print(r / n)")
    cap=$(python3 -c "import math; print(math.floor(3 * $passes_per_second) + 2)")
    [ "$frames" -le "$cap" ] || fail "$hz Hz: $frames frames committed in 3 s, more than $cap"
    [ "$frames" -ge 30 ] || fail "$hz Hz: only $frames frames committed in 3 s"
    echo "$hz Hz: $frames frames in 3 s (at most $cap)"
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM"
    ;;

  scale-2)
    # A scale-2 output: the picture one pixel to one of the output's 1920 × 1080.
    sway_start 1920x1080@60Hz 2
    place_picture 1920 1080
    start_show_mode
    capture "$desktop_dir/scaled.ppm"
    [ -n "$(pass_state "$desktop_dir/scaled.ppm")" ] || fail "scale 2: the picture is not shown pixel for pixel at ($left, $top)"
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM"
    ;;

  swayidle)
    sway_start 1920x1080@60Hz
    place_picture 1920 1080
    swayidle -w timeout 2 "$saver 2>>'$desktop_dir/saver.err'; echo \$? >>'$desktop_dir/idle.status'" \
      >"$desktop_dir/swayidle.log" 2>&1 &
    desktop_pids+=($!)
    wait_until 15 painted || fail "swayidle: no picture after 2 s idle"
    press space
    wait_until 5 test -s "$desktop_dir/idle.status" || fail "swayidle: the saver did not end on a key"
    [ "$(head -n1 "$desktop_dir/idle.status")" = 0 ] || fail "swayidle: status $(cat "$desktop_dir/idle.status")"
    ;;

  weston)
    # No layer-shell: an xdg-shell toplevel made fullscreen, over Weston's panel.
    weston_start 1024 768
    start_saver WAYLAND_DEBUG=1
    sleep 3
    saver_running || { cat "$desktop_dir/saver.err" >&2; fail "weston: the saver ended"; }
    log=$desktop_dir/saver.err
    grep -q 'zwlr_layer_shell' "$log" && fail "weston: layer-shell used"
    grep -q 'xdg_toplevel@[0-9]*\.set_fullscreen(wl_output@[0-9]*)' "$log" || fail "weston: not made fullscreen on its output"
    grep -q 'xdg_toplevel@[0-9]*\.configure(1024, 768' "$log" || fail "weston: not configured to the output's size"
    grep -q 'create_buffer(new id wl_buffer@[0-9]*, 0, 1024, 768, 4096' "$log" || fail "weston: no 1024 × 768 frame"
    [ "$(commits "$log" 0.5 2.5)" -ge 10 ] || fail "weston: the passes do not go on"
    kill -TERM "$saver_pid"
    expect_exit 0 5 "weston: SIGTERM"
    ;;

  signals)
    sway_start 1920x1080@60Hz
    place_picture 1920 1080
    for signal in TERM INT HUP; do
      start_show_mode
      kill -s "$signal" "$saver_pid"
      expect_exit 0 5 "SIG$signal"
    done
    ;;

  picture-resized)
    # The --picture file replaced by a smaller picture, then by the first again: each re-read
    # shows it in the middle of the output, in exact pass states, white around it.
    sway_start 1920x1080@60Hz
    place_picture 1920 1080
    convert "$picture" -crop 301x201+100+100 +repage "BMP3:$desktop_dir/small.bmp"
    mkdir -p "$desktop_dir/small-states"
    "$cycle_states" "$desktop_dir/small.bmp" "$desktop_dir/small-states"
    cp "$picture" "$desktop_dir/mine.bmp"
    "$saver" --picture "$desktop_dir/mine.bmp" >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
    saver_pid=$!
    wait_until 15 painted || { cat "$desktop_dir/saver.err" >&2; fail "--picture: no picture at ($left, $top)"; }
    big=("$left" "$top" "$picture_width" "$picture_height" "$states_dir")
    # Round(960 − 150.5) = 810 (809.5 to even), Round(540 − 100.5) = 440 (439.5 to even).
    small=(810 440 301 201 "$desktop_dir/small-states")
    shows() {  # shows LEFT TOP WIDTH HEIGHT STATES: a pass state there, white in the corners
      capture "$desktop_dir/shot.ppm" || return 1
      local corners
      corners=$(pixels "$desktop_dir/shot.ppm" 3,3 1916,1076 "$(($1 - 1)),$2" "$(($1 + $3)),$2" | sort -u)
      is_white "$corners" || return 1
      [ -n "$(left=$1 top=$2 picture_width=$3 picture_height=$4 states_dir=$5 pass_state "$desktop_dir/shot.ppm")" ]
    }
    cp "$desktop_dir/small.bmp" "$desktop_dir/next.bmp" && mv "$desktop_dir/next.bmp" "$desktop_dir/mine.bmp"
    wait_until 15 shows "${small[@]}" || fail "the smaller picture read again is not shown in the middle"
    cp "$picture" "$desktop_dir/next.bmp" && mv "$desktop_dir/next.bmp" "$desktop_dir/mine.bmp"
    wait_until 15 shows "${big[@]}" || fail "the larger picture read again is not shown in the middle"
    press Escape
    expect_exit 0 5 "Escape"
    [ ! -s "$desktop_dir/saver.err" ] || fail "picture resized: $(cat "$desktop_dir/saver.err")"
    ;;

  picture-deleted)
    # The --picture file deleted while it shows: said once, the last image stays, and a key or
    # SIGTERM then ends the saver as usual, with status 0.
    sway_start 1920x1080@60Hz
    place_picture 1920 1080
    for ending in key TERM; do
      cp "$picture" "$desktop_dir/mine.bmp"
      "$saver" --picture "$desktop_dir/mine.bmp" >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
      saver_pid=$!
      wait_until 15 painted || { cat "$desktop_dir/saver.err" >&2; fail "--picture: no picture at ($left, $top)"; }
      rm "$desktop_dir/mine.bmp"
      wait_until 10 grep -q "Cannot load picture" "$desktop_dir/saver.err" || fail "deleted picture: nothing said"
      wait_until 5 painted || fail "deleted picture: the last image is gone"
      if [ $ending = key ]; then press Escape; else kill -TERM "$saver_pid"; fi
      expect_exit 0 5 "deleted picture, then $ending"
      [ "$(wc -l <"$desktop_dir/saver.err")" -eq 1 ] || fail "deleted picture: not one line: $(cat "$desktop_dir/saver.err")"
    done
    ;;

  compositor-gone)
    sway_start 1920x1080@60Hz
    place_picture 1920 1080
    start_show_mode
    kill -KILL "$compositor_pid"
    wait_saver_exit 10 || fail "compositor gone: the saver still runs"
    [ "$saver_status" -eq 1 ] || fail "compositor gone: exit status $saver_status, not 1"
    [ "$(wc -l <"$desktop_dir/saver.err")" -eq 1 ] || fail "compositor gone: not one line: $(cat "$desktop_dir/saver.err")"
    grep -q "lost the connection to the Wayland compositor" "$desktop_dir/saver.err" ||
      fail "compositor gone: $(cat "$desktop_dir/saver.err")"
    ;;

  no-desktop)
    status=0
    "$saver" 2>"$desktop_dir/err" || status=$?
    [ $status -eq 1 ] || fail "no desktop: exit status $status"
    [ "$(wc -l <"$desktop_dir/err")" -eq 1 ] || fail "no desktop: not one line: $(cat "$desktop_dir/err")"
    grep -q "Wayland compositor" "$desktop_dir/err" && grep -q "cannot open display" "$desktop_dir/err" ||
      fail "no desktop: $(cat "$desktop_dir/err")"
    # Without a runtime folder either (a plain root shell): still that one line, none of
    # libwayland's own.
    status=0
    env -u XDG_RUNTIME_DIR "$saver" 2>"$desktop_dir/err" || status=$?
    [ $status -eq 1 ] && [ "$(wc -l <"$desktop_dir/err")" -eq 1 ] ||
      fail "no desktop, no XDG_RUNTIME_DIR: status $status, $(cat "$desktop_dir/err")"
    # Each says what is true, in one line: WAYLAND_DISPLAY empty beside a wayland-0 socket, a
    # name too long for a socket (libwayland's own line kept off), one that is not there, and
    # a wayland-0 nobody listens on.
    mkdir -p "$desktop_dir/stale"
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$desktop_dir/stale/wayland-0"
    long=$(printf 'w%.0s' $(seq 120))
    while IFS='|' read -r name said; do
      status=0
      if [ "$name" = "(unset)" ]; then
        env -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$desktop_dir/stale" "$saver" 2>"$desktop_dir/err" || status=$?
      else
        env WAYLAND_DISPLAY="$name" XDG_RUNTIME_DIR="$desktop_dir/stale" "$saver" 2>"$desktop_dir/err" || status=$?
      fi
      [ $status -eq 1 ] && [ "$(wc -l <"$desktop_dir/err")" -eq 1 ] ||
        fail "WAYLAND_DISPLAY '$name': status $status, $(cat "$desktop_dir/err")"
      grep -qF "$said; cannot open display" "$desktop_dir/err" || fail "WAYLAND_DISPLAY '$name': $(cat "$desktop_dir/err")"
    done <<EOF
|WAYLAND_DISPLAY is set but empty
$long|"$long": File name too long
not-there|"not-there": No such file or directory
(unset)|"wayland-0": Connection refused
EOF
    ;;

  *)
    fail "no scenario $scenario"
    ;;
esac
echo "PASS: $scenario"
