#!/usr/bin/env bash
# The on-idle watcher end to end on headless sway (org_kde_kwin_idle; its waybar panel):
# `--on-idle 3s` starts the show mode after about 3 s without input (exact pass states), a key
# ends it, it starts again 3 s later; an idle inhibitor on a visible window, and an
# org.freedesktop.ScreenSaver cookie the watcher answers, keep it away for 8 s and let it start
# after their release; signals end both with status 0; the compositor's end ends the watcher;
# a compositor with no idle protocol (Weston) is one line. On KWin 5.27 (where installed):
# ext_idle_notifier_v1, and a window's idle inhibitor applied to it.
#   wayland_on_idle_e2e.sh SCENARIO SAVER CYCLE_STATES IDLE_INHIBITOR SCREENSAVER_INHIBITOR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wayland_desktop.sh"
source "$here/../support/saver_process.sh"
scenario=$1
saver=$2
cycle_states=$3
idle_inhibitor=$4
screensaver_inhibitor=$5
picture=$(dirname "$saver")/Screensaver.bmp
read -r picture_width picture_height < <(identify -format '%w %h\n' "$picture")
states_dir=$desktop_dir/states
make_states "$cycle_states" "$picture"
place_picture 1920 1080

# The watcher is "the saver" of saver_process.sh: its status is what is checked.
start_watcher() {
  rm -f "$desktop_dir/saver.out"  # not the last watcher's line
  # Not holding the test clients' pipes (7, 8) open: their ends are the releases.
  "$saver" --on-idle 3s >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" 7>&- 8>&- &
  saver_pid=$!
  wait_until 10 test -s "$desktop_dir/saver.out" || { cat "$desktop_dir/saver.err" >&2; fail "the watcher did not start"; }
  started_at=$(date +%s.%N)
}
elapsed() { python3 -c "import time; print(f'{time.time() - $1:.2f}')"; }
child_runs() { pgrep -P "$saver_pid" >/dev/null; }
in_state() { capture "$desktop_dir/now.ppm" && [ -n "$(pass_state "$desktop_dir/now.ppm")" ]; }
panel_back() { capture "$desktop_dir/now.ppm" && [ "$(pixels "$desktop_dir/now.ppm" 3,3)" = "$panel_colour" ]; }
# expect_show_after FROM LEAST WHAT: the watcher starts the show mode LEAST s after FROM (not
# before, and not 2 s later), which is then up with the picture in an exact pass state (a busy
# machine may take a while to start it).
expect_show_after() {
  wait_until $((${2%.*} + 10)) child_runs || fail "no show mode $(elapsed "$1") s after ${3:-the start}: $(cat "$desktop_dir/saver.err")"
  local after
  after=$(started_after "$(pgrep -P "$saver_pid")" "$1")
  python3 -c "import sys; sys.exit(0 if $2 - 0.3 <= $after <= $2 + 2 else 1)" || fail "the show mode started $after s after ${3:-the start}, not $2 s"
  echo "show mode started $after s after ${3:-the start}"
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
  press space
  key_at=$(date +%s.%N)
  wait_until 5 eval '! child_runs' || fail "a key did not end the show mode"
  [ -z "${panel_started:-}" ] || wait_until 5 panel_back || fail "the panel is not seen again"
}
# hold_with CLIENT FD: a client holding an inhibitor until the test closes FD (7 or 8).
hold_with() {
  mkfifo "$desktop_dir/hold$2.in"
  "$1" <"$desktop_dir/hold$2.in" >"$desktop_dir/hold$2.out" 2>&1 &
  holder=$!
  desktop_pids+=($holder)
  eval "exec $2>\"\$desktop_dir/hold$2.in\""
  wait_until 10 test -s "$desktop_dir/hold$2.out" || fail "$1 holds nothing"
}
release() {  # FD
  eval "exec $1>&-"
  wait_until 5 grep -q released "$desktop_dir/hold$1.out" || fail "the holder did not release: $(cat "$desktop_dir/hold$1.out")"
  released_at=$(date +%s.%N)
}

# kwin_start: KWin 5.27 on a virtual output (no screen to look at), root, its own session
# bus; a copy of kwin_wayland, which drops the file capability the machine cannot grant.
kwin_start() {
  command -v kwin_wayland >/dev/null || { echo "SKIP: no kwin_wayland (kwin-wayland)"; exit 77; }
  mkdir -p "$desktop_dir/kwin"
  cp "$(command -v kwin_wayland)" "$desktop_dir/kwin/kwin_wayland"
  dbus-daemon --session --nofork --address="unix:path=$desktop_dir/bus" >/dev/null 2>&1 &
  desktop_pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$desktop_dir/bus
  HOME=$desktop_dir KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$desktop_dir/kwin/kwin_wayland" --virtual \
    --no-lockscreen --no-global-shortcuts --no-kactivities --width 1280 --height 800 --socket wl-kwin \
    >"$desktop_dir/kwin.log" 2>&1 &
  compositor_pid=$!
  desktop_pids+=($compositor_pid)
  wait_until 20 socket_up wl-kwin || { cat "$desktop_dir/kwin.log" >&2; fail "KWin did not start"; }
  export WAYLAND_DISPLAY=wl-kwin
}

case $scenario in
  kwin)
    # ext_idle_notifier_v1, and KWin applying a visible window's idle inhibitor to it.
    kwin_start
    start_watcher
    grep -q "idle time: ext_idle_notifier_v1" "$desktop_dir/saver.out" || fail "not ext-idle-notify: $(cat "$desktop_dir/saver.out")"
    wait_until 13 child_runs || fail "no show mode: $(cat "$desktop_dir/saver.err")"
    after=$(started_after "$(pgrep -P "$saver_pid")" "$started_at")
    python3 -c "import sys; sys.exit(0 if 2.7 <= $after <= 5 else 1)" || fail "the show mode started $after s after the start, not 3 s"
    echo "show mode started $after s after the start"
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM to the watcher"
    hold_with "$idle_inhibitor" 7
    grep -q held "$desktop_dir/hold7.out" || fail "the idle inhibitor: $(cat "$desktop_dir/hold7.out")"
    start_watcher
    expect_no_show_for 8 "an idle inhibitor held"
    release 7
    wait_until 13 child_runs || fail "no show mode after the release: $(cat "$desktop_dir/saver.err")"
    after=$(started_after "$(pgrep -P "$saver_pid")" "$released_at")
    python3 -c "import sys; sys.exit(0 if 2.7 <= $after <= 5 else 1)" || fail "the show mode started $after s after the release, not 3 s"
    echo "show mode started $after s after the inhibitor's release"
    child=$(pgrep -P "$saver_pid")
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM to the watcher"
    ! kill -0 "$child" 2>/dev/null || fail "the show mode outlived the watcher"
    ;;

  idle)
    sway_start 1920x1080@60Hz
    waybar_start
    panel_started=1
    start_watcher
    grep -q "idle time: org_kde_kwin_idle" "$desktop_dir/saver.out" || fail "not KDE's idle protocol: $(cat "$desktop_dir/saver.out")"
    expect_show_after "$started_at" 3 "the start"
    key_ends_it
    expect_show_after "$key_at" 3 "the key"
    key_ends_it
    expect_show_after "$key_at" 3 "the second key"
    child=$(pgrep -P "$saver_pid")
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM to the watcher"
    ! kill -0 "$child" 2>/dev/null || fail "the show mode outlived the watcher"
    wait_until 5 panel_back || fail "the panel is not seen again"
    ;;

  inhibit)
    # A visible window holding zwp_idle_inhibitor_v1: sway sends no idle while it is held.
    sway_start 1920x1080@60Hz
    hold_with "$idle_inhibitor" 7
    grep -q held "$desktop_dir/hold7.out" || fail "the idle inhibitor: $(cat "$desktop_dir/hold7.out")"
    start_watcher
    expect_no_show_for 8 "an idle inhibitor held"
    release 7
    expect_show_after "$released_at" 3 "the inhibitor's release"
    key_ends_it
    expect_show_after "$key_at" 3 "the key"
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM"
    ;;

  dbus-inhibit)
    sway_start 1920x1080@60Hz
    dbus-daemon --session --nofork --address="unix:path=$desktop_dir/bus" >/dev/null 2>&1 &
    desktop_pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$desktop_dir/bus
    wait_until 10 test -S "$desktop_dir/bus" || fail "no session bus"
    start_watcher
    grep -q "org.freedesktop.ScreenSaver answered by the watcher" "$desktop_dir/saver.out" ||
      fail "the watcher does not answer org.freedesktop.ScreenSaver: $(cat "$desktop_dir/saver.out")"
    hold_with "$screensaver_inhibitor" 7
    expect_no_show_for 8 "an org.freedesktop.ScreenSaver cookie held"
    release 7
    expect_show_after "$released_at" 3 "UnInhibit"
    kill -TERM "$saver_pid"
    expect_exit 0 5 "SIGTERM"
    ;;

  signals)
    sway_start 1920x1080@60Hz
    for signal in INT HUP; do
      start_watcher
      expect_show_after "$started_at" 3 "the start"
      child=$(pgrep -P "$saver_pid")
      kill -s "$signal" "$saver_pid"
      expect_exit 0 5 "SIG$signal to the watcher"
      wait_until 5 eval '! kill -0 "$child" 2>/dev/null' || fail "SIG$signal: the show mode outlived the watcher"
    done
    ;;

  compositor-gone)
    sway_start 1920x1080@60Hz
    start_watcher
    expect_show_after "$started_at" 3 "the start"
    child=$(pgrep -P "$saver_pid")
    kill -KILL "$compositor_pid"
    wait_saver_exit 10 || fail "the watcher still runs after its compositor has gone"
    [ "$saver_status" = 0 ] || fail "the watcher's status is $saver_status after the session's end"
    wait_until 5 eval '! kill -0 "$child" 2>/dev/null' || fail "the show mode still runs"
    ;;

  no-idle-protocol)
    # Weston offers neither idle protocol, and there is no GNOME: one line, status 1, and never
    # the X server's timer (Xwayland's sees only X clients' input).
    weston_start 1024 768
    export DISPLAY=:99
    "$saver" --on-idle 3s >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
    saver_pid=$!
    expect_exit 1 10 "no idle protocol"
    [ "$(wc -l <"$desktop_dir/saver.err")" = 1 ] || fail "not one line: $(cat "$desktop_dir/saver.err")"
    grep -q "the Wayland compositor" "$desktop_dir/saver.err" || fail "$(cat "$desktop_dir/saver.err")"
    ;;

  *) fail "unknown scenario $scenario" ;;
esac
echo "on-idle $scenario: ok"
