#!/usr/bin/env bash
# The on-idle watcher end to end on a real X desktop (Xvfb, openbox, tint2): `--on-idle 3s`
# starts the show mode after about 3 s without input (exact pass states on screen), a key ends
# it, it starts again 3 s later; an inhibitor held (XScreenSaverSuspend, an
# org.freedesktop.ScreenSaver cookie the watcher answers) keeps it away for 8 s, its release
# lets it start; SIGTERM while it shows ends both with status 0 and the panel back; the
# server's screen-saver settings are put back; the server's end ends the watcher; XScreenSaver
# already running is one line.
#   x11_on_idle_e2e.sh SCENARIO SAVER CYCLE_STATES SUSPEND_CLIENT INHIBIT_CLIENT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_desktop.sh"
source "$here/../support/saver_process.sh"
scenario=$1
saver=$2
cycle_states=$3
suspend_client=$4
inhibit_client=$5
picture=$(dirname "$saver")/Screensaver.bmp
read -r picture_width picture_height < <(identify -format '%w %h\n' "$picture")
left=$(python3 -c "print(round(1280 / 2 - $picture_width / 2))")
top=$(python3 -c "print(round(800 / 2 - $picture_height / 2))")
mkdir "$desktop_dir/states"
"$cycle_states" "$picture" "$desktop_dir/states"

desktop_start -screen 0 1280x800x24
desktop_start_panel
xset s 600 600 blank expose  # the session's own settings, to be found again at the end
settings() { xset q | sed -n '/^Screen Saver:/,/timeout/p' | tr -s ' \n' ' '; }
settings_before=$(settings)

# The watcher is "the saver" of saver_process.sh: its status is what is checked.
start_watcher() {
  rm -f "$desktop_dir/saver.out"  # not the last watcher's line
  # Not holding the test clients' pipes (7, 8) open: their ends are the releases.
  "$saver" --on-idle 3s "$@" >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" 7>&- 8>&- &
  saver_pid=$!
  wait_until 10 test -s "$desktop_dir/saver.out" || { cat "$desktop_dir/saver.err" >&2; fail "the watcher did not start"; }
  started_at=$(date +%s.%N)
}
elapsed() { python3 -c "import time; print(f'{time.time() - $1:.2f}')"; }
child_runs() { pgrep -P "$saver_pid" >/dev/null; }
shows() { [ "$(map_state "$panel")" = IsUnMapped ] && child_runs; }
gone() { [ "$(map_state "$panel")" = IsViewable ] && ! pgrep -P "$saver_pid" >/dev/null; }
# expect_show_after FROM LEAST WHAT: the watcher starts the show mode LEAST s after FROM (not
# before, and not 2 s later), which is then up with the picture in an exact pass state (a busy
# machine may take a while to start it).
expect_show_after() {
  wait_until $((${2%.*} + 10)) child_runs || fail "no show mode $(elapsed "$1") s after ${3:-the start}: $(cat "$desktop_dir/saver.err")"
  local after
  after=$(started_after "$(pgrep -P "$saver_pid")" "$1")
  python3 -c "import sys; sys.exit(0 if $2 - 0.3 <= $after <= $2 + 2 else 1)" || fail "the show mode started $after s after ${3:-the start}, not $2 s"
  echo "show mode started $after s after ${3:-the start}"
  wait_until 20 shows || fail "the show mode does not hide the panel"
  in_state() {
    import -window root -depth 8 "rgb:$desktop_dir/now.rgb"
    [ "$(cycle_state_on_screen "$desktop_dir/now.rgb" "$desktop_dir/states" "$left" "$top" \
           "$picture_width" "$picture_height" 1280 800)" != 0 ]
  }
  wait_until 20 in_state || fail "the screen shows no pass state of the picture"
}
expect_no_show_for() {  # SECONDS WHAT
  local deadline=$((SECONDS + $1))
  while ((SECONDS < deadline)); do
    child_runs && fail "$2: the show mode started"
    sleep 0.2
  done
}
key_ends_it() {
  xdotool key space
  key_at=$(date +%s.%N)
  wait_until 5 gone || fail "a key did not end the show mode"
}

case $scenario in
  idle)
    xdotool mousemove 100 100
    start_watcher
    grep -q "idle time: MIT-SCREEN-SAVER" "$desktop_dir/saver.out" || fail "not the server's timer: $(cat "$desktop_dir/saver.out")"
    [ "$(xset q | awk '/timeout:/ {print $2}')" = 3 ] || fail "the server's timeout is not 3 s: $(settings)"
    expect_show_after "$started_at" 3
    key_ends_it
    expect_show_after "$key_at" 3 "the key"
    key_ends_it
    expect_show_after "$key_at" 3 "the second key"
    # SIGTERM while it shows: both end, the panel is back, the settings are the session's again.
    child=$(pgrep -P "$saver_pid")
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM to the watcher"
    ! kill -0 "$child" 2>/dev/null || fail "the show mode outlived the watcher"
    wait_until 5 eval '[ "$(map_state "$panel")" = IsViewable ]' || fail "the panel is not back"
    [ "$(settings)" = "$settings_before" ] || fail "settings not put back: $(settings), not $settings_before"
    ;;

  signals)
    for signal in INT HUP; do
      start_watcher
      expect_show_after "$started_at" 3
      kill -s "$signal" "$saver_pid"
      expect_exit 0 5 "SIG$signal to the watcher"
      wait_until 5 gone || fail "SIG$signal: the show mode or the hidden panel is left"
    done
    # Ended while nothing shows: the settings come back too.
    start_watcher
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM while idle"
    [ "$(settings)" = "$settings_before" ] || fail "settings not put back: $(settings)"
    # A user who changed them meanwhile (xset s 120) keeps them.
    start_watcher
    xset s 120
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM after xset"
    [ "$(xset q | awk '/timeout:/ {print $2}')" = 120 ] || fail "the user's own xset s 120 was undone: $(settings)"
    ;;

  suspend)
    # A video player's XScreenSaverSuspend: no show mode while held, one 3 s after its release.
    mkfifo "$desktop_dir/suspend.in"
    "$suspend_client" <"$desktop_dir/suspend.in" >"$desktop_dir/suspend.out" &
    desktop_pids+=($!)
    exec 7>"$desktop_dir/suspend.in"
    wait_until 10 grep -q held "$desktop_dir/suspend.out" || fail "the suspending client did not start"
    start_watcher
    expect_no_show_for 8 "XScreenSaverSuspend held"
    exec 7>&-
    wait_until 5 grep -q released "$desktop_dir/suspend.out" || fail "the client did not release"
    released_at=$(date +%s.%N)
    expect_show_after "$released_at" 3 "the release"
    key_ends_it
    expect_show_after "$key_at" 3 "the key"
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM"
    ;;

  dbus-inhibit)
    # A session bus where no one else answers org.freedesktop.ScreenSaver: the watcher does.
    dbus-daemon --session --nofork --address="unix:path=$desktop_dir/bus" >/dev/null 2>&1 &
    desktop_pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$desktop_dir/bus
    wait_until 10 test -S "$desktop_dir/bus" || fail "no session bus"
    start_watcher
    grep -q "org.freedesktop.ScreenSaver answered by the watcher" "$desktop_dir/saver.out" ||
      fail "the watcher does not answer org.freedesktop.ScreenSaver: $(cat "$desktop_dir/saver.out")"
    # Released with UnInhibit.
    mkfifo "$desktop_dir/inhibit.in"
    "$inhibit_client" <"$desktop_dir/inhibit.in" >"$desktop_dir/inhibit.out" &
    inhibitor=$!
    desktop_pids+=($inhibitor)
    exec 7>"$desktop_dir/inhibit.in"
    wait_until 10 test -s "$desktop_dir/inhibit.out" || fail "the inhibiting client got no cookie"
    expect_no_show_for 8 "an org.freedesktop.ScreenSaver cookie held"
    exec 7>&-
    wait_until 5 grep -q released "$desktop_dir/inhibit.out" || fail "the client did not release"
    released_at=$(date +%s.%N)
    expect_show_after "$released_at" 3 "UnInhibit"
    key_ends_it
    kill "$inhibitor"
    # Released by leaving the bus (a player that crashed).
    mkfifo "$desktop_dir/inhibit2.in"
    "$inhibit_client" <"$desktop_dir/inhibit2.in" >"$desktop_dir/inhibit2.out" &
    inhibitor=$!
    desktop_pids+=($inhibitor)
    exec 8>"$desktop_dir/inhibit2.in"
    wait_until 10 test -s "$desktop_dir/inhibit2.out" || fail "the second inhibiting client got no cookie"
    expect_no_show_for 8 "the second cookie held"
    kill -KILL "$inhibitor"
    left_at=$(date +%s.%N)
    expect_show_after "$left_at" 3 "the holder leaving the bus"
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM"
    ;;

  server-gone)
    start_watcher
    expect_show_after "$started_at" 3
    child=$(pgrep -P "$saver_pid")
    kill -KILL "${desktop_pids[0]}"  # Xvfb: the session ends
    wait_saver_exit 10 || fail "the watcher still runs after its X server has gone"
    [ "$saver_status" = 0 ] || fail "the watcher's status is $saver_status after the session's end"
    wait_until 5 eval '! kill -0 "$child" 2>/dev/null' || fail "the show mode still runs"
    ;;

  *) fail "unknown scenario $scenario" ;;
esac
echo "on-idle $scenario: ok"
