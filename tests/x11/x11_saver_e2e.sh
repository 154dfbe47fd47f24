#!/usr/bin/env bash
# The saver end to end on a real desktop: Xvfb, openbox, tint2 as the panel; keys and pointer
# from xdotool, screenshots from ImageMagick's import.
#   x11_saver_e2e.sh SCENARIO SAVER PREVIEW_HOST FRAME_COUNTER TEST_WINDOW
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_desktop.sh"
source "$here/../support/saver_process.sh"
scenario=$1
saver=$2
preview_host=$3
frame_counter=${4:-}
test_window=${5:-}
picture=$(dirname "$saver")/Screensaver.bmp
read -r picture_width picture_height < <(identify -format '%w %h\n' "$picture")

if [ "$scenario" != no-display ]; then
  desktop_start -screen 0 1280x800x24
  desktop_start_panel
fi
# Picture position on the 1280 × 800 display: Round(half the display − half the picture).
left=$(python3 -c "print(round(1280 / 2 - $picture_width / 2))")
top=$(python3 -c "print(round(800 / 2 - $picture_height / 2))")

# start_saver ARGS...: runs the saver in the background, output in $desktop_dir/saver.*
start_saver() {
  "$saver" "$@" >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
  saver_pid=$!
}
panel_hidden() { [ "$(map_state "$panel")" = IsUnMapped ]; }
panel_shown() { [ "$(map_state "$panel")" = IsViewable ]; }
expect_panel_back() {
  wait_until 5 panel_shown || fail "$1: the panel is not mapped again ($(map_state "$panel"))"
}

# Screenshots and the picture as raw 8-bit RGB files, each with its width in FILE.width.
screenshot() { import -window root -depth 8 "rgb:$1"; echo 1280 >"$1.width"; }
raw_picture() { convert "$picture" -depth 8 "rgb:$1"; echo "$picture_width" >"$1.width"; }
# pixels FILE X,Y...: one "r g b" line per point (one process for all: this desktop is busy).
pixels() {
  python3 - "$(cat "$1.width")" "$@" <<'PY'
import sys
width, path, points = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
data = open(path, 'rb').read()
for point in points:
    x, y = map(int, point.split(','))
    print(*data[(y * width + x) * 3:(y * width + x) * 3 + 3])
PY
}
is_white() { [ "$1" = "255 255 255" ]; }
# The hue cycle moves only the hue: a pixel's largest and smallest channel stay the picture's.
extremes() { echo "$1" | tr ' ' '\n' | sort -n | sed -n '1p;$p' | tr '\n' ' '; }

# start_window KIND X Y W H: another client's window (x11_test_window); its id in $window_id,
# its process in $window_pid.
start_window() {
  rm -f "$desktop_dir/window.out"  # not the last window's id
  "$test_window" "$@" >"$desktop_dir/window.out" &
  window_pid=$!
  desktop_pids+=($window_pid)
  wait_until 10 test -s "$desktop_dir/window.out" || fail "no $1 window"
  window_id=$(cat "$desktop_dir/window.out")
}
stop_window() {
  kill "$window_pid"
  wait "$window_pid" 2>/dev/null || true
}

# A copy of the saver in a folder of its own, for pictures of a test's choosing.
saver_alone() {
  mkdir -p "$desktop_dir/bin"
  cp "$saver" "$desktop_dir/bin/"
  saver=$desktop_dir/bin/$(basename "$saver")
}

# Preview running inside a fresh host: panel gone, Form6 inside the host.
start_preview() {
  rm -f "$desktop_dir/host.out"  # not the last host's id
  "$preview_host" >"$desktop_dir/host.out" &
  host_pid=$!
  desktop_pids+=($host_pid)
  wait_until 10 test -s "$desktop_dir/host.out" || fail "the preview host did not start"
  host=$(cat "$desktop_dir/host.out")
  start_saver /p "$host"
  embedded() { xwininfo -children -id "$host" | grep -q '"Form6"'; }
  wait_until 10 embedded || fail "preview: no Form6 inside the host"
  wait_until 5 panel_hidden || fail "preview: the panel stays mapped"
}

# Show mode running: panel gone, the window shown and holding the keyboard.
start_show_mode() {
  xdotool mousemove "${1:-40}" "${2:-40}"
  start_saver
  wait_until 10 panel_hidden || fail "show mode: the panel stays mapped"
  has_keyboard() {
    local window
    window=$(xdotool search --onlyvisible --name '^Form6$' | head -n1)
    [ -n "$window" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$window" ]
  }
  wait_until 10 has_keyboard || fail "show mode: the window does not get the keyboard"
}

case $scenario in
  show)
    start_show_mode
    painted() { screenshot "$desktop_dir/ready.rgb" && ! is_white "$(pixels "$desktop_dir/ready.rgb" "$((left + 5)),$((top + 5))")"; }
    wait_until 15 painted || fail "show mode: no picture at ($left, $top)"
    # Points inside the picture (corners, centre) and just outside it on every side.
    inside=("$left,$top" "$((left + picture_width - 1)),$((top + picture_height - 1))"
            "$((left + picture_width / 2)),$((top + picture_height / 2))" "$((left + 100)),$((top + 450))")
    picture_points=("0,0" "$((picture_width - 1)),$((picture_height - 1))"
                    "$((picture_width / 2)),$((picture_height / 2))" "100,450")
    outside=("$((left - 1)),$((top + 10))" "$((left + picture_width)),$((top + 10))"
             "$((left + 10)),$((top - 1))" "$((left + 10)),$((top + picture_height))" "5,5" "1275,795" "640,785")
    raw_picture "$desktop_dir/picture.rgb"
    mapfile -t original < <(pixels "$desktop_dir/picture.rgb" "${picture_points[@]}")
    screenshot "$desktop_dir/one.rgb"
    mapfile -t first < <(pixels "$desktop_dir/one.rgb" "${inside[@]}")
    for i in "${!inside[@]}"; do
      [ "$(extremes "${first[i]}")" = "$(extremes "${original[i]}")" ] ||
        fail "picture pixel at ${inside[i]} is ${first[i]}, not a hue of ${original[i]}"
    done
    # Later screenshots show other colours at the same places (a busy machine may take a while).
    moved() {
      screenshot "$desktop_dir/two.rgb"
      mapfile -t second < <(pixels "$desktop_dir/two.rgb" "${inside[@]}")
      [ "${first[*]}" != "${second[*]}" ]
    }
    wait_until 20 moved || fail "the colours did not move: ${first[*]}"
    for i in "${!inside[@]}"; do
      [ "$(extremes "${second[i]}")" = "$(extremes "${original[i]}")" ] ||
        fail "picture pixel at ${inside[i]} is ${second[i]}, not a hue of ${original[i]}"
    done
    mapfile -t around < <(pixels "$desktop_dir/two.rgb" "${outside[@]}")
    for i in "${!outside[@]}"; do
      is_white "${around[i]}" || fail "(${outside[i]}) outside the picture is ${around[i]}, not white"
    done
    # Passes follow the display: counted from outside, through the Present extension's reports
    # on the window, never more than one per refresh of Xvfb's 60 Hz clock (plus one for the
    # frame under way when counting starts), however busy the machine.
    window=$(xdotool search --onlyvisible --name '^Form6$' | head -n1)
    read -r _ frames _ seconds < <("$frame_counter" "$window" 3 | head -n1)
    cap=$(python3 -c "import math; print(math.floor($seconds * 60) + 1)")
    [ "$frames" -le "$cap" ] || fail "show mode: $frames passes shown in $seconds s, more than $cap"
    [ "$frames" -ge 1 ] || fail "show mode: no pass shown in $seconds s"
    xdotool key Escape
    expect_exit 0 5 "Escape"
    expect_panel_back "show"
    ;;

  # The README's idle launcher with a photo of the user's own (a JPEG), in a folder whose name
  # needs quoting: exact pass states of its decoded pixels, through its re-reads, then a key
  # ends it.
  xautolock-picture)
    command -v xautolock >/dev/null || fail "xautolock is not installed (scripts/install-deps)"
    mine="$desktop_dir/my pictures/holiday.jpg"
    mkdir -p "$(dirname "$mine")"
    convert -size 161x99 gradient:'#ff2000-#0030ff' -swirl 120 -quality 90 "JPEG:$mine"
    mkdir "$desktop_dir/states"
    "$(dirname "$saver")/x11_cycle_states" "$mine" "$desktop_dir/states"
    mine_left=$(python3 -c "print(round(1280 / 2 - 161 / 2))")
    mine_top=$(python3 -c "print(round(800 / 2 - 99 / 2))")
    xdotool mousemove 40 40
    xautolock -time 10 -locker "$saver --picture '$mine'" >"$desktop_dir/xautolock.log" 2>&1 &
    desktop_pids+=($!)
    # Asked again until it answers: xautolock hears -locknow only once it is up.
    saver_pid=""
    started() {
      saver_pid=$(pgrep -n -f "^$saver --picture $mine\$") && return 0
      xautolock -locknow >/dev/null 2>&1 || true
      sleep 0.5
      return 1
    }
    wait_until 30 started || fail "xautolock started no saver: $(cat "$desktop_dir/xautolock.log")"
    wait_until 20 panel_hidden || fail "xautolock: the panel stays mapped"
    # Looks show exact states; over a few seconds (a re-read every 71 passes, at up to 60 passes
    # a second) the cycle starts again from the file, so a state comes after a higher one. A
    # screenshot taken while a pass is being put on screen may show parts of two: such a look
    # counts for nothing, but most must show a state.
    states=()
    looks=0
    look() {
      screenshot "$desktop_dir/now.rgb"
      local state
      state=$(cycle_state_on_screen "$desktop_dir/now.rgb" "$desktop_dir/states" "$mine_left" "$mine_top" 161 99 1280 800)
      [ "$state" != none ] && states+=("$state")
    }
    wait_until 15 look || fail "--picture: the screen shows no pass state of the user's picture"
    for _ in $(seq 12); do look || true; looks=$((looks + 1)); sleep 0.25; done
    ((${#states[@]} >= 9)) || fail "--picture: only ${#states[@]} of $((looks + 1)) looks showed a pass state: ${states[*]}"
    wrapped=0
    for ((i = 1; i < ${#states[@]}; i++)); do ((states[i] < states[i - 1])) && wrapped=1; done
    [ "$wrapped" = 1 ] || fail "--picture: the cycle never started again from the file: ${states[*]}"
    xdotool key Escape
    gone() { ! kill -0 "$saver_pid" 2>/dev/null; }
    wait_until 5 gone || fail "xautolock: the saver still runs after Escape"
    expect_panel_back "xautolock"
    ;;

  # A photo larger than the screen covers the whole window with its middle (its frames go to
  # the screen straight from shared memory); it is then replaced in place by a smaller one,
  # which the next re-read centres again, white around it; then by one larger again, centred
  # as the first. Every look that shows a whole pass shows an exact state of the picture on
  # screen then. A look (a screenshot against every state) takes seconds on a busy machine: the
  # waits for a picture are a minute.
  full-screen-photo)
    big="$desktop_dir/big.png" small="$desktop_dir/small.png" mine="$desktop_dir/mine.png"
    convert -size 1400x900 gradient:'#ff2000-#0030ff' -swirl 200 "PNG24:$big"
    convert -size 300x200 gradient:'#20ff00-#ff00c0' -swirl 90 "PNG24:$small"
    mkdir "$desktop_dir/big" "$desktop_dir/small"
    "$(dirname "$saver")/x11_cycle_states" "$big" "$desktop_dir/big"
    "$(dirname "$saver")/x11_cycle_states" "$small" "$desktop_dir/small"
    cp "$big" "$mine"
    xdotool mousemove 640 400
    start_saver --picture "$mine"
    wait_until 10 panel_hidden || fail "full-screen photo: the panel stays mapped"
    # Round(640 − 700), Round(400 − 450): the picture's top-left corner lies off the screen.
    state_of() {
      screenshot "$desktop_dir/now.rgb"
      cycle_state_on_screen "$desktop_dir/now.rgb" "$desktop_dir/$1" -60 -50 "$2" "$3" 1280 800
    }
    shows_big() { [ "$(state_of big 1400 900)" != none ]; }
    wait_until 60 shows_big || fail "full-screen photo: the screen shows no pass state of the large picture"
    seen=0
    for _ in $(seq 8); do shows_big && seen=$((seen + 1)); sleep 0.2; done
    ((seen >= 5)) || fail "full-screen photo: only $seen of 8 looks showed a pass state"
    cp "$small" "$desktop_dir/next.png" && mv "$desktop_dir/next.png" "$mine"
    # Round(640 − 150), Round(400 − 100).
    shows_small() {
      screenshot "$desktop_dir/now.rgb"
      [ "$(cycle_state_on_screen "$desktop_dir/now.rgb" "$desktop_dir/small" 490 300 300 200 1280 800)" != none ]
    }
    wait_until 60 shows_small || fail "full-screen photo: the smaller picture read again is not shown exactly in the middle"
    cp "$big" "$desktop_dir/next.png" && mv "$desktop_dir/next.png" "$mine"
    wait_until 60 shows_big || fail "full-screen photo: the larger picture read again is not shown exactly in the middle"
    kill -0 "$saver_pid" || fail "full-screen photo: the saver ended"
    xdotool key Escape
    expect_exit 0 5 "Escape"
    expect_panel_back "full-screen photo"
    ;;

  keys)
    for key in Shift_L Control_L Alt_L Up Return Escape F10; do
      start_show_mode
      xdotool key "$key"
      expect_exit 0 5 "key $key"
      expect_panel_back "key $key"
    done
    ;;

  second-saver)
    # Two idle launchers, a restart race: a show mode started while one shows leaves that one
    # alone and ends at once with status 0; a preview is no show mode and runs meanwhile.
    start_show_mode
    first_pid=$saver_pid
    first_window=$(xdotool getwindowfocus)
    expect_second_show_modes_end
    [ "$(xdotool search --onlyvisible --name '^Form6$' | wc -l)" -eq 1 ] || fail "a second show mode made a window"
    [ "$(xdotool getwindowfocus)" = "$first_window" ] || fail "a second show mode took the keyboard"
    panel_hidden || fail "a second show mode brought the panel back"
    start_preview
    xdotool windowunmap "$host"
    expect_exit 0 3 "preview beside the show mode: host unmapped"
    saver_pid=$first_pid
    saver_running || fail "the preview ended the show mode"
    xdotool key space
    expect_exit 0 5 "the first show mode: a key"
    expect_panel_back "the first show mode"
    # Its lock went with it: the next one shows.
    start_show_mode
    xdotool key space
    expect_exit 0 5 "a show mode after the first"
    ;;
  pointer)
    # The sentinel covers 625..654 × 385..414 around the start position (640, 400).
    start_show_mode 640 400
    for point in "650 410" "625 385" "654 414" "654 385" "625 414" "640 400"; do
      xdotool mousemove $point
      expect_still_running 0.2 "pointer at ($point), inside the square"
    done
    xdotool mousemove 655 400  # one pixel right of the square
    expect_exit 0 5 "pointer out of the square"
    expect_panel_back "pointer"
    ;;

  signals)
    # Every signal that would end the process and can be caught ends it the usual way.
    for signal in TERM INT HUP QUIT USR1 USR2 ALRM XCPU VTALRM; do
      start_show_mode
      kill -s "$signal" "$saver_pid"
      expect_exit 0 5 "SIG$signal"
      expect_panel_back "SIG$signal"
    done
    # SIGPIPE is ignored: a write to a closed pipe fails, the saver goes on.
    start_show_mode
    kill -s PIPE "$saver_pid"
    expect_still_running 1 "SIGPIPE"
    xdotool key Escape
    expect_exit 0 5 "Escape after SIGPIPE"
    expect_panel_back "SIGPIPE"
    ;;

  deaths)
    # Ends no handler sees: the X server maps the panel again when the connection closes.
    ulimit -c 0
    for mode in show preview; do
      for signal in KILL SEGV ABRT; do
        if [ $mode = show ]; then start_show_mode; else start_preview; fi
        kill -s "$signal" "$saver_pid"
        wait_saver_exit 5 || fail "$mode, SIG$signal: the saver still runs"
        [ "$saver_status" -ne 0 ] || fail "$mode, SIG$signal: exit status 0"
        expect_panel_back "$mode, SIG$signal"
        if [ $mode = preview ]; then kill "$host_pid"; wait "$host_pid" 2>/dev/null || true; fi
      done
    done
    ;;

  broken-stderr)
    # A missing picture, its error written to a closed standard error, or to a pipe nobody
    # reads any more: status 1 all the same, the panel back, nothing hangs.
    saver_alone
    xdotool mousemove 40 40
    "$saver" 2>&- >"$desktop_dir/saver.out" &
    saver_pid=$!
    expect_exit 1 10 "standard error closed"
    expect_panel_back "standard error closed"
    python3 -c '
import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
status = subprocess.call(sys.argv[1:], stderr=write_end)
sys.exit(status if status >= 0 else 128 - status)' "$saver" >"$desktop_dir/saver.out" &
    saver_pid=$!
    expect_exit 1 10 "standard error a closed pipe"
    expect_panel_back "standard error a closed pipe"
    ;;

  picture-not-a-file)
    # A FIFO in the picture's place is refused at once rather than waited on, at start and
    # at a re-read (which stops the cycle and leaves the window closable; ending it then is
    # no failure).
    saver_alone
    mkfifo "$desktop_dir/bin/Screensaver.bmp"
    xdotool mousemove 40 40
    start_saver
    expect_exit 1 10 "a FIFO as the picture"
    grep -q "not a regular file" "$desktop_dir/saver.err" || fail "a FIFO as the picture: $(cat "$desktop_dir/saver.err")"
    expect_panel_back "a FIFO as the picture"
    rm "$desktop_dir/bin/Screensaver.bmp"
    cp "$picture" "$desktop_dir/bin/Screensaver.bmp"
    start_show_mode
    mkfifo "$desktop_dir/bin/next.bmp"
    mv "$desktop_dir/bin/next.bmp" "$desktop_dir/bin/Screensaver.bmp"
    refused() { grep -q "not a regular file" "$desktop_dir/saver.err"; }
    wait_until 20 refused || fail "a FIFO at a re-read: $(cat "$desktop_dir/saver.err")"
    xdotool key Escape
    expect_exit 0 5 "Escape after a FIFO at a re-read"
    expect_panel_back "a FIFO at a re-read"
    ;;

  truncated-pictures)
    # Pictures that cannot be decoded to the end of the part the screen shows, a photo broken
    # off mid-download and small files that declare 30000 × 30000, are refused before anything
    # is shown: one line, status 1, the panel back.
    convert -size 4000x3000 gradient:'#ff2000-#0030ff' -quality 90 "JPEG:$desktop_dir/photo.jpg"
    convert -size 16x16 gradient:red-blue -quality 50 "JPEG:$desktop_dir/small.jpg"
    convert -size 16x16 gradient:red-blue "PNG24:$desktop_dir/small.png"
    python3 - "$desktop_dir" <<'PY'
import struct, sys, zlib
d = sys.argv[1]
photo = open(d + '/photo.jpg', 'rb').read()
open(d + '/half-downloaded.jpg', 'wb').write(photo[:len(photo) // 2])
jpeg = bytearray(open(d + '/small.jpg', 'rb').read())
sof = jpeg.index(b'\xff\xc0')
jpeg[sof + 5:sof + 9] = struct.pack('>HH', 30000, 30000)
open(d + '/claims-huge.jpg', 'wb').write(jpeg)
png = bytearray(open(d + '/small.png', 'rb').read())
png[16:24] = struct.pack('>II', 30000, 30000)
png[29:33] = struct.pack('>I', zlib.crc32(bytes(png[12:29])))
open(d + '/claims-huge.png', 'wb').write(png)
PY
    xdotool mousemove 40 40
    for file in half-downloaded.jpg claims-huge.jpg claims-huge.png; do
      start_saver --picture "$desktop_dir/$file"
      expect_exit 1 10 "$file"
      [ "$(wc -l <"$desktop_dir/saver.err")" = 1 ] || fail "$file: not one line: $(cat "$desktop_dir/saver.err")"
      grep -q "^vorlendaze: Cannot load picture \"$desktop_dir/$file\": " "$desktop_dir/saver.err" ||
        fail "$file: $(cat "$desktop_dir/saver.err")"
      expect_panel_back "$file"
    done
    ;;

  full-stderr)
    # Standard error a pipe that is full and never read: the error lines are lost, never the
    # saver's input. A picture missing at start, then one gone at a re-read and a key.
    saver_alone
    xdotool mousemove 40 40
    with_full_stderr() {
      python3 -c '
import fcntl, os, subprocess, sys
read_end, write_end = os.pipe()
fcntl.fcntl(write_end, fcntl.F_SETFL, os.O_NONBLOCK)
try:
    while True:
        os.write(write_end, b"x" * 4096)
except BlockingIOError:
    pass
fcntl.fcntl(write_end, fcntl.F_SETFL, 0)
status = subprocess.call(sys.argv[1:], stderr=write_end)
sys.exit(status if status >= 0 else 128 - status)' "$@" >"$desktop_dir/saver.out" &
      saver_pid=$!
    }
    with_full_stderr "$saver"
    expect_exit 1 10 "missing picture, standard error full"
    expect_panel_back "missing picture, standard error full"
    cp "$picture" "$desktop_dir/bin/Screensaver.bmp"
    with_full_stderr "$saver"
    wait_until 10 panel_hidden || fail "standard error full: the panel stays mapped"
    wait_until 10 eval 'xdotool search --onlyvisible --name "^Form6\$" >/dev/null' || fail "standard error full: no window"
    rm "$desktop_dir/bin/Screensaver.bmp"
    sleep 3  # a re-read or two
    xdotool key Escape
    expect_exit 0 5 "Escape after a failed re-read, standard error full"
    expect_panel_back "a failed re-read, standard error full"
    ;;

  out-of-resources)
    # Memory limits from start-up through decoding a 12-megapixel photo, and no thread to be
    # had: one line and status 1 with the panel back, or the saver runs as usual; never an
    # abort, a core dump, or a loop of errors.
    if [ -n "${VORLENDAZE_SANITIZE:-}" ]; then
      echo "SKIP: a sanitizer's shadow memory and leak check need more than these limits allow"
      exit 77
    fi
    ulimit -c 0
    saver_alone
    cp "$picture" "$desktop_dir/bin/Screensaver.bmp"
    convert -size 4000x3000 gradient:'#ff2000-#0030ff' -quality 90 "JPEG:$desktop_dir/photo.jpg"
    xdotool mousemove 40 40
    ran_out=0 ran=0
    for kb in 20000 40000 70000 90000 100000 110000 120000 150000 400000; do
      for arguments in "" "--picture $desktop_dir/photo.jpg"; do
        what="ulimit -v $kb${arguments:+, a photo}"
        # shellcheck disable=SC2086 # the arguments are words
        (ulimit -v "$kb" && exec "$saver" $arguments) >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
        saver_pid=$!
        # Still running after 4 s: running as usual, or still decoding on a busy machine. Escape
        # ends it either way; a limit met after the look is judged as one met before it.
        if ! wait_saver_exit 4; then
          xdotool key Escape
          wait_saver_exit 10 || { kill "$saver_pid"; fail "$what: the saver still runs 10 s after Escape"; }
        fi
        if [ "$saver_status" = 0 ]; then
          [ ! -s "$desktop_dir/saver.err" ] || fail "$what: ran, with errors: $(head -c 500 "$desktop_dir/saver.err")"
          ran=$((ran + 1))
        else
          [ "$saver_status" = 1 ] || fail "$what: exit status $saver_status: $(cat "$desktop_dir/saver.err")"
          [ "$(wc -l <"$desktop_dir/saver.err")" = 1 ] || fail "$what: not one line: $(head -c 500 "$desktop_dir/saver.err")"
          grep -Eqx "vorlendaze: (Out of memory|Out of resources: .*|Cannot load picture .*memory.*)" "$desktop_dir/saver.err" ||
            fail "$what: $(cat "$desktop_dir/saver.err")"
          ran_out=$((ran_out + 1))
        fi
        echo "$what: $(if [ "$saver_status" = 1 ]; then cat "$desktop_dir/saver.err"; else echo ran; fi)"
        expect_panel_back "$what"
      done
    done
    ((ran_out > 0 && ran > 0)) || fail "the limits chosen never ($ran_out) or always ($ran) stopped it"
    # No thread for the signals' watchdog: an unprivileged user allowed no more processes.
    chmod 755 "$desktop_dir" "$desktop_dir/bin"
    setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c 'ulimit -u 1 && exec "$0"' "$saver" \
      >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
    saver_pid=$!
    expect_exit 1 10 "no thread to be had"
    grep -qx "vorlendaze: cannot start the signal watchdog: Resource temporarily unavailable" "$desktop_dir/saver.err" ||
      fail "no thread to be had: $(cat "$desktop_dir/saver.err")"
    expect_panel_back "no thread to be had"
    ;;

  pointer-grab)
    # Another client holds the pointer grabbed (a menu) as the saver appears, so no crossing
    # tells it the pointer is over its square: moving out of the square, during the grab or
    # after it ends, ends the saver all the same; moving within it does not.
    for moves in "700 400|" "650 410|655 400"; do
      during=${moves%|*} after=${moves#*|}
      xdotool mousemove 640 400
      start_window grab 0 0 1 1
      start_show_mode 640 400
      expect_still_running 0.5 "a grab held as the saver appeared"
      xdotool mousemove $during
      sleep 0.3
      stop_window
      if [ -n "$after" ]; then
        expect_still_running 0.5 "pointer moved within the square during a grab"
        xdotool mousemove $after
      fi
      expect_exit 0 5 "pointer out of the square (during a grab: $during; after it: ${after:-none})"
      expect_panel_back "pointer grab"
    done
    ;;

  popup)
    # A window mapped under a pointer that stands still is not the pointer moving: show mode
    # goes on and stays above it; moving the pointer out of the square then ends it.
    start_show_mode 640 400
    start_window popup 600 360 100 100
    expect_still_running 1.5 "a popup under the still pointer"
    on_top() { [ "$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')" != "$window_id" ]; }
    wait_until 5 on_top || fail "the popup stays above the saver"
    xdotool mousemove 700 400
    expect_exit 0 5 "pointer out of the square after the popup"
    expect_panel_back "popup"
    ;;

  dock-destroyed)
    # A hidden dock destroyed while the saver runs is forgotten: the window that gets its id
    # next (another client's, unmapped) is not mapped at the end.
    start_window dock 0 0 200 30
    dock=$window_id
    start_show_mode
    wait_until 5 eval '[ "$(map_state "$dock")" = IsUnMapped ]' || fail "our dock is not hidden"
    # Ids come from the client's slot on the server: a client taking the freed slot gets the
    # same ids in the same order. Other clients may come and go, so try a few times.
    stop_window
    reused=""
    for attempt in 1 2 3 4 5 6 7 8 9 10; do
      start_window unmapped 300 300 100 100
      if [ "$window_id" = "$dock" ]; then reused=yes; break; fi
      stop_window
    done
    [ -n "$reused" ] || fail "no window got the id $dock again"
    xdotool key Escape
    expect_exit 0 5 "Escape"
    expect_panel_back "dock destroyed"
    sleep 0.5
    [ "$(map_state "$window_id")" = IsUnMapped ] || fail "the window that took the dock's id was mapped"
    ;;

  xkill)
    start_show_mode
    window=$(xdotool search --onlyvisible --name '^Form6$' | head -n1)
    xkill -id "$window" >/dev/null
    wait_saver_exit 5 || fail "xkill: the saver still runs"
    [ "$saver_status" -ne 0 ] || fail "xkill: a lost connection reported as success"
    expect_panel_back "xkill"
    ;;

  server-gone)
    start_show_mode
    kill "${desktop_pids[0]}"  # Xvfb
    wait_saver_exit 10 || fail "X server gone: the saver still runs"
    [ "$saver_status" -ne 0 ] || fail "X server gone: reported as success"
    grep -q "lost the connection" "$desktop_dir/saver.err" || fail "X server gone: $(cat "$desktop_dir/saver.err")"
    ;;

  server-stopped)
    # A server that stops answering (stopped, as a hung one would be) holds the saver in the
    # middle of whatever it was doing: a termination signal ends it all the same, at once and
    # with status 0, and once the server goes on it maps the panel again by itself.
    start_show_mode
    kill -STOP "${desktop_pids[0]}"  # Xvfb
    started=$EPOCHREALTIME
    kill -TERM "$saver_pid"
    ended() { ! saver_running; }
    wait_until 5 ended || { kill -CONT "${desktop_pids[0]}"; fail "server stopped: the saver still runs after SIGTERM"; }
    took=$(python3 -c "print(round($EPOCHREALTIME - $started, 3))")
    kill -CONT "${desktop_pids[0]}"
    echo "server stopped: the saver ended $took s after SIGTERM"
    python3 -c "import sys; sys.exit($took > 1)" || fail "server stopped: $took s from SIGTERM to the saver's end"
    expect_exit 0 1 "server stopped, SIGTERM"
    expect_panel_back "server stopped"
    ;;

  preview)
    start_preview
    read -r hx hy < <(xwininfo -id "$host" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {print x, $4}')
    # The built-in picture at the host's top-left: not the white of the window.
    shown() { screenshot "$desktop_dir/preview.rgb" && ! is_white "$(pixels "$desktop_dir/preview.rgb" "$((hx + 110)),$((hy + 80))")"; }
    wait_until 10 shown || fail "preview: no built-in picture in the host"
    xdotool key Escape key Shift_L
    xdotool mousemove $((hx + 200)) $((hy + 150)) sleep 0.1 mousemove 5 5
    expect_still_running 1.5 "preview: keys and pointer"
    xdotool windowunmap "$host"
    expect_exit 0 3 "preview: host unmapped"
    expect_panel_back "preview"
    ;;

  preview-host-destroyed)
    "$preview_host" >"$desktop_dir/host.out" &
    host_pid=$!
    desktop_pids+=($host_pid)
    wait_until 10 test -s "$desktop_dir/host.out" || fail "the preview host did not start"
    start_saver /p "$(cat "$desktop_dir/host.out")"
    wait_until 10 panel_hidden || fail "preview: the panel stays mapped"
    sleep 0.5
    kill "$host_pid"
    wait_saver_exit 3 || fail "preview: the saver still runs after its host went"
    expect_panel_back "preview, host destroyed"
    ;;

  bad-handles)
    missing=$(( $(xwininfo -root | awk '/Window id:/ {print $4}') + 0x7ffff ))
    root=$(xwininfo -root | awk '/Window id:/ {print $4}')
    for handle in abc 0 "$missing" "" "$root" "$((root))"; do
      start_saver /p $handle
      wait_saver_exit 5 || { kill "$saver_pid"; fail "/p '$handle': the saver still runs"; }
      [ "$saver_status" -ne 0 ] || fail "/p '$handle': exit status 0"
      grep -qi window "$desktop_dir/saver.err" || fail "/p '$handle': no error about the window: $(cat "$desktop_dir/saver.err")"
      expect_panel_back "/p '$handle'"
    done
    ;;

  missing-picture)
    saver_alone
    xdotool mousemove 40 40
    start_saver
    wait_saver_exit 10 || { kill "$saver_pid"; fail "missing picture: the saver still runs"; }
    [ "$saver_status" -ne 0 ] || fail "missing picture: exit status 0"
    grep -q Screensaver.bmp "$desktop_dir/saver.err" || fail "missing picture: the error does not name the file: $(cat "$desktop_dir/saver.err")"
    expect_panel_back "missing picture"
    ;;

  no-display)
    status=0
    env -u DISPLAY "$saver" 2>"$desktop_dir/err" || status=$?
    [ $status -eq 1 ] || fail "without DISPLAY: exit status $status"
    grep -q "cannot open display" "$desktop_dir/err" || fail "without DISPLAY: $(cat "$desktop_dir/err")"
    ;;

  *)
    fail "no scenario $scenario"
    ;;
esac
echo "PASS: $scenario"
