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

case $scenario in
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
    grep -q 'xdg_toplevel@[0-9]*\.set_fullscreen(nil)' "$log" || fail "weston: not made fullscreen"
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
