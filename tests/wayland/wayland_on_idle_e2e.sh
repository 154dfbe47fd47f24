#!/usr/bin/env bash
# The on-idle watcher end to end on headless sway (org_kde_kwin_idle; its waybar panel):
# `--on-idle 3s` starts the show mode after about 3 s without input (exact pass states), a key
# ends it, it starts again 3 s later; an idle inhibitor on a visible window, and an
# org.freedesktop.ScreenSaver cookie the watcher answers, keep it away for 8 s and let it start
# after their release; signals end both with status 0; the compositor's end ends the watcher;
# a compositor with no idle protocol (Weston) is one line. On KWin 5.27 (where installed):
# ext_idle_notifier_v1, and a window's idle inhibitor applied to it. On GNOME Shell 43 (where
# installed): its idle monitor over D-Bus, keys through its RemoteDesktop; in a GNOME session
# (gnome-session, where installed) started at login, the session manager's idle inhibitors.
#   wayland_on_idle_e2e.sh SCENARIO SAVER CYCLE_STATES IDLE_INHIBITOR SCREENSAVER_INHIBITOR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wayland_desktop.sh"
source "$here/../support/saver_process.sh"
source "$here/../support/idle_watcher.sh"
source "$here/../support/gnome_session.sh"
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

in_state() { capture "$desktop_dir/now.ppm" && [ -n "$(pass_state "$desktop_dir/now.ppm")" ]; }
panel_back() { capture "$desktop_dir/now.ppm" && [ "$(pixels "$desktop_dir/now.ppm" 3,3)" = "$panel_colour" ]; }
# expect_show_after FROM LEAST [WHAT]: started LEAST s after FROM, then up with the picture in
# an exact pass state.
expect_show_after() {
  expect_started_after "$@"
  wait_until 20 in_state || fail "the screen shows no pass state of the picture"
}
key_ends_it() {
  press space
  key_at=$(date +%s.%N)
  wait_until 5 eval '! child_runs' || fail "a key did not end the show mode"
  [ -z "${panel_started:-}" ] || wait_until 5 panel_back || fail "the panel is not seen again"
}
# kwin_start [--with-screen-locker]: KWin 5.27 on a virtual output (no screen to look at), root,
# its own session bus; a copy of kwin_wayland, which drops the file capability the machine
# cannot grant. Its screen locker, which answers org.freedesktop.ScreenSaver, only when asked.
kwin_start() {
  command -v kwin_wayland >/dev/null || { echo "SKIP: no kwin_wayland (kwin-wayland)"; exit 77; }
  local locker=--no-lockscreen
  [ "${1:-}" != --with-screen-locker ] || locker=""
  mkdir -p "$desktop_dir/kwin"
  cp "$(command -v kwin_wayland)" "$desktop_dir/kwin/kwin_wayland"
  session_bus_start
  HOME=$desktop_dir KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$desktop_dir/kwin/kwin_wayland" --virtual \
    $locker --no-global-shortcuts --no-kactivities --width 1280 --height 800 --socket wl-kwin \
    >"$desktop_dir/kwin.log" 2>&1 &
  compositor_pid=$!
  desktop_pids+=($compositor_pid)
  wait_until 20 socket_up wl-kwin || { cat "$desktop_dir/kwin.log" >&2; fail "KWin did not start"; }
  export WAYLAND_DISPLAY=wl-kwin
}

# gnome_start: GNOME Shell 43 headless on one virtual monitor, root, with a session bus and a
# stand-in system bus of its own, the Overview closed; keys through its RemoteDesktop
# (gnome_remote_keys.py, fed from descriptor 8: gnome_key).
gnome_start() {
  command -v gnome-shell >/dev/null || { echo "SKIP: no gnome-shell"; exit 77; }
  mkdir -p "$desktop_dir/home"
  export HOME=$desktop_dir/home XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$desktop_dir/sysbus
  session_bus_start
  dbus-daemon --session --nofork --address="$DBUS_SYSTEM_BUS_ADDRESS" >/dev/null 2>&1 &
  desktop_pids+=($!)
  # shellcheck disable=SC2086  # the command's words
  gnome_shell_start "$desktop_dir/gnome.log" wl-gnome shell_up ${gnome_shell#gnome-shell }
  gnome_shell_ready "$desktop_dir/gnome.log"
}
gnome_shell="gnome-shell --headless --wayland --no-x11 --wayland-display=wl-gnome --virtual-monitor 1280x800 --unsafe-mode"
shell_up() {
  gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval \
    'Main.layoutManager._startingUp' 2>/dev/null | grep -q "(true, 'false')"
}
# gnome_shell_ready LOG: once the shell has started, the Overview closed and keys to be had.
gnome_shell_ready() {
  wait_until 60 shell_up || { tail -20 "$1" >&2; fail "GNOME Shell did not start"; }
  gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval 'Main.overview.hide()' >/dev/null
  export WAYLAND_DISPLAY=wl-gnome
  keys_start
}
keys_start() {
  mkfifo "$desktop_dir/keys.in"
  /usr/bin/python3 "$here/gnome_remote_keys.py" <"$desktop_dir/keys.in" >"$desktop_dir/keys.out" 2>&1 &
  desktop_pids+=($!)
  exec 8>"$desktop_dir/keys.in"
  wait_until 10 grep -q ready "$desktop_dir/keys.out" || fail "no RemoteDesktop keys: $(cat "$desktop_dir/keys.out")"
}
gnome_key() {  # $key_at: when the key was asked for (its way through D-Bus takes a while)
  local sent
  sent=$(grep -c sent "$desktop_dir/keys.out" || true)
  key_at=$(date +%s.%N)
  echo key >&8
  wait_until 5 eval '[ "$(grep -c sent "$desktop_dir/keys.out")" -gt "$sent" ]' || fail "the key was not sent"
}

# gnome_login: a GNOME session with GNOME Shell as in gnome_start (tests/support/gnome_session.sh),
# the Overview closed, keys through its RemoteDesktop.
gnome_login() {
  command -v gnome-shell >/dev/null || { echo "SKIP: no gnome-shell"; exit 77; }
  export XDG_SESSION_TYPE=wayland
  gnome_session_start "$gnome_shell" shell_up
  gnome_shell_ready "$desktop_dir/gnome-session.log"
  gnome_key  # the seat gains its keyboard with its first key
}
# A key, and the show mode it ended gone (none may run). A show mode that has only just started
# may not have its window up for the key: another key, up to three.
key_and_none() {
  local try
  for try in 1 2 3; do
    gnome_key
    wait_until 3 eval '! child_runs' && return
  done
  fail "a key did not end the show mode"
}

# powerdevil_start: KDE's power management (PowerDevil), which keeps the inhibitions KWin's
# org.freedesktop.ScreenSaver passes on, on KWin's session bus and a stand-in system bus.
powerdevil=/usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil
powerdevil_start() {
  [ -x "$powerdevil" ] || { echo "SKIP: no PowerDevil (powerdevil)"; exit 77; }
  private_bus_start "$desktop_dir/system-bus"
  wait_until 5 test -S "$desktop_dir/system-bus" || fail "no stand-in system bus"
  HOME=$desktop_dir DBUS_SYSTEM_BUS_ADDRESS=unix:path=$desktop_dir/system-bus QT_QPA_PLATFORM=wayland \
    "$powerdevil" >"$desktop_dir/powerdevil.log" 2>&1 7>&- 8>&- </dev/null &
  desktop_pids+=($!)
  agent_up() { gdbus call --session -d org.kde.Solid.PowerManagement.PolicyAgent -o /org/kde/Solid/PowerManagement/PolicyAgent \
    -m org.kde.Solid.PowerManagement.PolicyAgent.HasInhibition 4 >/dev/null 2>&1; }
  wait_until 20 agent_up || { tail -20 "$desktop_dir/powerdevil.log" >&2; fail "PowerDevil did not start"; }
}
powerdevil_inhibited() {
  gdbus call --session -d org.kde.Solid.PowerManagement.PolicyAgent -o /org/kde/Solid/PowerManagement/PolicyAgent \
    -m org.kde.Solid.PowerManagement.PolicyAgent.HasInhibition 4 2>/dev/null | grep -q true
}

case $scenario in
  kwin-screensaver)
    # KDE answers org.freedesktop.ScreenSaver itself (KWin's screen locker) and passes a
    # browser's inhibit on to its power management, which holds it from 5 s after the call
    # (PowerDevil's own delay): the watcher asks PowerDevil, and no show mode starts while it
    # holds one; 3 s after the release it does.
    kwin_start --with-screen-locker
    powerdevil_start
    [ "$(session_bus_owner org.freedesktop.ScreenSaver)" = kwin_wayland ] ||
      fail "org.freedesktop.ScreenSaver is not KWin's: $(session_bus_owner org.freedesktop.ScreenSaver)"
    hold_with "$screensaver_inhibitor" 7
    wait_until 15 powerdevil_inhibited || fail "PowerDevil holds no inhibition: $(tail -5 "$desktop_dir/powerdevil.log")"
    start_watcher
    for part in "idle time: ext_idle_notifier_v1" "org.freedesktop.ScreenSaver answered by the desktop" \
      "KDE's inhibitions (org.kde.Solid.PowerManagement.PolicyAgent)"; do
      grep -q -F "$part" "$desktop_dir/saver.out" || fail "the watcher's line does not say '$part': $(cat "$desktop_dir/saver.out")"
    done
    expect_no_show_for 8 "an org.freedesktop.ScreenSaver inhibit KDE holds"
    release 7
    expect_started_after "$released_at" 3 "UnInhibit"
    signal_ends_both TERM
    ;;

  gnome-session)
    # The watcher as a GNOME login starts it, from the entry --add-to-autostart writes, under
    # the real session manager: GNOME answers org.freedesktop.ScreenSaver itself, and the
    # session manager's idle inhibitors (asked for directly, or passed on by GNOME's
    # org.freedesktop.ScreenSaver) hold the show mode back; one released, or whose holder left
    # the bus, lets it start 3 s later. (Mutter's idle monitor applies them too: the watcher's
    # own part is shown on X11, whose timer knows nothing of them.)
    mkdir -p "$desktop_dir/home"
    env -u XDG_CONFIG_HOME HOME="$desktop_dir/home" "$saver" --add-to-autostart 3s >/dev/null || fail "no autostart entry"
    gnome_login
    watcher_up() { saver_pid=$(pgrep -P "$session_pid" -f -- "--on-idle 3s") && grep -q "vorlendaze: the show mode starts" "$desktop_dir/gnome-session.log"; }
    wait_until 20 watcher_up || { tail -20 "$desktop_dir/gnome-session.log" >&2; fail "the session did not start the watcher"; }
    desktop_pids+=($saver_pid)
    line=$(grep "vorlendaze: the show mode starts" "$desktop_dir/gnome-session.log")
    echo "$line"
    for part in "idle time: org.gnome.Mutter.IdleMonitor" "org.freedesktop.ScreenSaver answered by the desktop" \
      "idle inhibitors (org.gnome.SessionManager)"; do
      [[ $line == *"$part"* ]] || fail "the watcher's line does not say '$part'"
    done
    [ "$(session_bus_owner org.freedesktop.ScreenSaver)" = gsd-screensaver ] ||
      fail "org.freedesktop.ScreenSaver is not GNOME's: $(session_bus_owner org.freedesktop.ScreenSaver)"
    # A show mode started at login, before that key, saw its release only: the next key ends it.
    ! child_runs || key_and_none
    gnome_key
    expect_started_after "$key_at" 3 "a key"
    key_and_none
    each_session_inhibitor "$screensaver_inhibitor" key_and_none
    # SIGTERM ends the watcher and the show mode it started.
    expect_started_after "$key_at" 3 "a key"
    child=$(pgrep -P "$saver_pid")
    kill -TERM "$saver_pid"
    wait_until 5 eval '! kill -0 "$saver_pid" 2>/dev/null' || fail "SIGTERM: the watcher still runs"
    wait_until 5 eval '! kill -0 "$child" 2>/dev/null' || fail "SIGTERM: the show mode outlived the watcher"
    ;;

  gnome)
    # GNOME's idle monitor over D-Bus: the idle watch, then the user-active watch after it.
    # (Mutter counts from the last input: a key just before the watcher starts.)
    gnome_start
    gnome_key
    start_watcher
    grep -q "idle time: org.gnome.Mutter.IdleMonitor" "$desktop_dir/saver.out" ||
      fail "not GNOME's idle monitor: $(cat "$desktop_dir/saver.out")"
    expect_started_after "$key_at" 3 "a key"
    gnome_key
    wait_until 10 eval '! child_runs' || fail "a key did not end the show mode"
    expect_started_after "$key_at" 3 "the key that ended it"
    signal_ends_both TERM
    ;;

  kwin)
    # ext_idle_notifier_v1, and KWin applying a visible window's idle inhibitor to it.
    kwin_start
    start_watcher
    grep -q "idle time: ext_idle_notifier_v1" "$desktop_dir/saver.out" || fail "not ext-idle-notify: $(cat "$desktop_dir/saver.out")"
    expect_started_after "$started_at" 3
    signal_ends_both TERM
    hold_with "$idle_inhibitor" 7
    grep -q held "$desktop_dir/hold7.out" || fail "the idle inhibitor: $(cat "$desktop_dir/hold7.out")"
    start_watcher
    expect_no_show_for 8 "an idle inhibitor held"
    release 7
    expect_started_after "$released_at" 3 "the inhibitor's release"
    signal_ends_both TERM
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
    signal_ends_both TERM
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
    signal_ends_both TERM
    ;;

  dbus-inhibit)
    sway_start 1920x1080@60Hz
    session_bus_start
    start_watcher
    grep -q "org.freedesktop.ScreenSaver answered by the watcher" "$desktop_dir/saver.out" ||
      fail "the watcher does not answer org.freedesktop.ScreenSaver: $(cat "$desktop_dir/saver.out")"
    hold_with "$screensaver_inhibitor" 7
    # A busy machine may take the idle time to get the cookie to the watcher: a show mode
    # started before that is ended, and the count starts again with the cookie held.
    ! child_runs || { wait_until 20 in_state || fail "the early show mode is not up"; key_ends_it; }
    expect_no_show_for 8 "an org.freedesktop.ScreenSaver cookie held"
    release 7
    expect_show_after "$released_at" 3 "UnInhibit"
    signal_ends_both TERM
    ;;

  signals)
    sway_start 1920x1080@60Hz
    for signal in INT HUP; do
      start_watcher
      expect_show_after "$started_at" 3 "the start"
      signal_ends_both "$signal"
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
