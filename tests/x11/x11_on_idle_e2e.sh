#!/usr/bin/env bash
# The on-idle watcher end to end on a real X desktop (Xvfb, openbox, tint2): `--on-idle 3s`
# starts the show mode after about 3 s without input (exact pass states on screen), a key ends
# it, it starts again 3 s later; an inhibitor held (XScreenSaverSuspend, an
# org.freedesktop.ScreenSaver cookie the watcher answers) keeps it away for 8 s, its release
# lets it start; SIGTERM while it shows ends both with status 0 and the panel back; the
# server's screen-saver settings are put back; the server's end ends the watcher; XScreenSaver
# already running is one line; a second watcher of the session too. Under the real GNOME
# session manager (where installed), its idle inhibitors, which the server's timer knows
# nothing of, hold the show mode back.
#   x11_on_idle_e2e.sh SCENARIO SAVER CYCLE_STATES SUSPEND_CLIENT INHIBIT_CLIENT
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_desktop.sh"
source "$here/../support/saver_process.sh"
source "$here/../support/idle_watcher.sh"
source "$here/../support/gnome_session.sh"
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
xset s 600 600 && xset s blank && xset s expose  # the session's own, to be found again at the end
settings() { xset q | sed -n '/^Screen Saver:/,/timeout/p' | tr -s ' \n' ' '; }
settings_before=$(settings)

shows() { [ "$(map_state "$panel")" = IsUnMapped ] && child_runs; }
gone() { [ "$(map_state "$panel")" = IsViewable ] && ! pgrep -P "$saver_pid" >/dev/null; }
# expect_show_after FROM LEAST [WHAT]: started LEAST s after FROM, then up with the panel
# hidden and the picture in an exact pass state.
expect_show_after() {
  expect_started_after "$@"
  wait_until 20 shows || fail "the show mode does not hide the panel"
  in_state() {
    import -window root -depth 8 "rgb:$desktop_dir/now.rgb"
    [ "$(cycle_state_on_screen "$desktop_dir/now.rgb" "$desktop_dir/states" "$left" "$top" \
           "$picture_width" "$picture_height" 1280 800)" != none ]
  }
  wait_until 20 in_state || fail "the screen shows no pass state of the picture"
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
    # A second watcher of the session (the autostart entry's and one by hand) would stack savers.
    second=0
    "$saver" --on-idle 3s >/dev/null 2>"$desktop_dir/second.err" || second=$?
    [ "$second" = 1 ] && [ "$(wc -l <"$desktop_dir/second.err")" = 1 ] ||
      fail "a second watcher: status $second, $(cat "$desktop_dir/second.err")"
    expect_show_after "$started_at" 3
    key_ends_it
    expect_show_after "$key_at" 3 "the key"
    key_ends_it
    expect_show_after "$key_at" 3 "the second key"
    # SIGTERM while it shows: both end, the panel is back, the settings are the session's again.
    signal_ends_both TERM
    wait_until 5 eval '[ "$(map_state "$panel")" = IsViewable ]' || fail "the panel is not back"
    [ "$(settings)" = "$settings_before" ] || fail "settings not put back: $(settings), not $settings_before"
    ;;

  signals)
    for signal in INT HUP; do
      start_watcher
      expect_show_after "$started_at" 3
      signal_ends_both "$signal"
      wait_until 5 gone || fail "SIG$signal: the show mode or the hidden panel is left"
    done
    # Ended while nothing shows: the settings come back too.
    start_watcher
    signal_ends_both TERM
    [ "$(settings)" = "$settings_before" ] || fail "settings not put back: $(settings)"
    # A user who changed them meanwhile (xset s 120) keeps them.
    start_watcher
    xset s 120
    signal_ends_both TERM
    [ "$(xset q | awk '/timeout:/ {print $2}')" = 120 ] || fail "the user's own xset s 120 was undone: $(settings)"
    ;;

  suspend)
    # A video player's XScreenSaverSuspend: no show mode while held, one 3 s after its release.
    hold_with "$suspend_client" 7
    grep -q held "$desktop_dir/hold7.out" || fail "the suspending client: $(cat "$desktop_dir/hold7.out")"
    start_watcher
    expect_no_show_for 8 "XScreenSaverSuspend held"
    release 7
    expect_show_after "$released_at" 3 "the release"
    key_ends_it
    expect_show_after "$key_at" 3 "the key"
    signal_ends_both TERM
    ;;

  dbus-inhibit)
    # A session bus where no one else answers org.freedesktop.ScreenSaver: the watcher does.
    session_bus_start
    start_watcher
    grep -q "org.freedesktop.ScreenSaver answered by the watcher" "$desktop_dir/saver.out" ||
      fail "the watcher does not answer org.freedesktop.ScreenSaver: $(cat "$desktop_dir/saver.out")"
    # Released with UnInhibit.
    hold_with "$inhibit_client" 7
    # A busy machine may take the idle time to get the cookie to the watcher: a show mode
    # started before that is ended, and the count starts again with the cookie held.
    ! child_runs || { wait_until 20 shows || fail "the early show mode is not up"; key_ends_it; }
    expect_no_show_for 8 "an org.freedesktop.ScreenSaver cookie held"
    release 7
    expect_show_after "$released_at" 3 "UnInhibit"
    key_ends_it
    kill "$holder"
    # Released by leaving the bus (a player that crashed).
    hold_with "$inhibit_client" 8
    ! child_runs || { wait_until 20 shows || fail "the early show mode is not up"; key_ends_it; }
    expect_no_show_for 8 "the second cookie held"
    kill -KILL "$holder"
    left_at=$(date +%s.%N)
    expect_show_after "$left_at" 3 "the holder leaving the bus"
    signal_ends_both TERM
    ;;

  session-inhibit)
    # GNOME's session manager on X11 (as GNOME on Xorg, MATE and Cinnamon run one): the idle
    # time is the server's, GNOME answers org.freedesktop.ScreenSaver, and the watcher asks the
    # session manager.
    export XDG_SESSION_TYPE=x11
    gnome_session_start
    start_watcher
    for part in "idle time: MIT-SCREEN-SAVER" "org.freedesktop.ScreenSaver answered by the desktop" \
      "idle inhibitors (org.gnome.SessionManager)"; do
      grep -q -F "$part" "$desktop_dir/saver.out" || fail "the watcher's line does not say '$part': $(cat "$desktop_dir/saver.out")"
    done
    expect_show_after "$started_at" 3
    key_ends_it
    each_session_inhibitor "$inhibit_client" key_ends_it
    signal_ends_both TERM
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

  xscreensaver)
    # The real XScreenSaver (which runs no mode as root: as nobody) watches this display already:
    # one line saying to use its display mode, status 1, the server's settings as it set them.
    command -v xscreensaver >/dev/null || fail "xscreensaver is not installed (scripts/install-deps)"
    mkdir "$desktop_dir/nobody"
    chown nobody:nogroup "$desktop_dir/nobody"
    chmod 755 "$desktop_dir"
    setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$desktop_dir/nobody" DISPLAY="$DISPLAY" \
      xscreensaver -no-splash >"$desktop_dir/xscreensaver.log" 2>&1 &
    desktop_pids+=($!)
    running() { setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$desktop_dir/nobody" DISPLAY="$DISPLAY" \
                  xscreensaver-command -version >/dev/null 2>&1; }
    wait_until 20 running || { cat "$desktop_dir/xscreensaver.log" >&2; fail "xscreensaver did not start"; }
    settings_before=$(settings)  # XScreenSaver's own (it turns the server's timer off)
    status=0
    "$saver" --on-idle 3s >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" || status=$?
    [ "$status" = 1 ] || fail "with XScreenSaver running: status $status"
    [ "$(wc -l <"$desktop_dir/saver.err")" = 1 ] || fail "not one line: $(cat "$desktop_dir/saver.err")"
    grep -q "^vorlendaze: --on-idle: XScreenSaver is running: .*--add-to-xscreensaver" "$desktop_dir/saver.err" ||
      fail "$(cat "$desktop_dir/saver.err")"
    [ "$(settings)" = "$settings_before" ] || fail "settings changed: $(settings)"
    ;;

  *) fail "unknown scenario $scenario" ;;
esac
echo "on-idle $scenario: ok"
