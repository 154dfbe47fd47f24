# A GNOME session as a login starts it, for the on-idle watcher's end-to-end scripts (sourced
# after tests/support/desktop.sh): the real gnome-session, on a session bus (and a stand-in
# system bus) of the test's own instead of systemd's, with a session of the test's own whose
# required parts are GNOME's org.freedesktop.ScreenSaver (gsd-screensaver-proxy, which passes
# inhibits on to the session manager) and, on Wayland, a headless GNOME Shell; then the user's
# autostart entries in $HOME/.config/autostart. The desktops' system-wide entries
# (/etc/xdg/autostart) are left out.
source "$(dirname "${BASH_SOURCE[0]}")/gnome_shell_start.sh"

# gnome_session_start [SHELL_COMMAND SHELL_UP]: $session_pid, once the session runs and the
# function SHELL_UP says its shell has started; its parts are stopped with the test
# (gnome-session ended by a signal leaves them running). Skips the test (77) where GNOME's
# session manager is not installed.
gnome_session_start() {
  command -v gnome-session >/dev/null || { echo "SKIP: no gnome-session (gnome-session-bin)"; exit 77; }
  [ -x /usr/libexec/gsd-screensaver-proxy ] || { echo "SKIP: no gsd-screensaver-proxy (gnome-settings-daemon)"; exit 77; }
  local data=$desktop_dir/session-data components=screensaver-proxy
  mkdir -p "$desktop_dir/home" "$data/gnome-session/sessions" "$data/applications" "$desktop_dir/session-xdg"
  mkdir -p -m 0700 "$desktop_dir/session-run"
  unset XDG_CONFIG_HOME
  export HOME=$desktop_dir/home XDG_RUNTIME_DIR=$desktop_dir/session-run GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
  export XDG_CURRENT_DESKTOP=GNOME XDG_DATA_DIRS=$data:/usr/share XDG_CONFIG_DIRS=$desktop_dir/session-xdg
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$desktop_dir/session-bus DBUS_SYSTEM_BUS_ADDRESS=unix:path=$desktop_dir/system-bus
  private_bus_start "$desktop_dir/session-bus"
  private_bus_start "$desktop_dir/system-bus"
  wait_until 5 test -S "$desktop_dir/session-bus" -a -S "$desktop_dir/system-bus" || fail "no session bus"
  if [ $# -gt 0 ]; then
    components="shell;$components"
    printf '[Desktop Entry]\nType=Application\nName=GNOME Shell\nExec=%s\nX-GNOME-Autostart-Phase=DisplayServer\n%s\n' \
      "$1" 'X-GNOME-Provides=panel;windowmanager;' >"$data/applications/shell.desktop"
    printf 'X-GNOME-Autostart-Notify=true\nX-GNOME-AutoRestart=false\n' >>"$data/applications/shell.desktop"
  fi
  grep -v -E '^X-GNOME-AutoRestart=' /etc/xdg/autostart/org.gnome.SettingsDaemon.ScreensaverProxy.desktop \
    >"$data/applications/screensaver-proxy.desktop"
  printf '[GNOME Session]\nName=Vorlendaze test\nRequiredComponents=%s;\n' "$components" \
    >"$data/gnome-session/sessions/vorlendaze-test.session"
  session_up() {
    gdbus call --session -d org.gnome.SessionManager -o /org/gnome/SessionManager \
      -m org.gnome.SessionManager.IsSessionRunning 2>/dev/null | grep -q true
  }
  # A start of the shell that hangs (tests/support/gnome_shell_start.sh) is made again with
  # its session, up to three in all.
  local attempt part shell_up=${2:-true}
  for attempt in 1 2 3; do
    gnome-session --builtin --session=vorlendaze-test --disable-acceleration-check \
      >"$desktop_dir/gnome-session.log" 2>&1 7>&- 8>&- 9>&- </dev/null &
    session_pid=$!
    desktop_pids+=($session_pid)
    gnome_shell_hung_since=
    wait_until 40 gnome_shell_up_or_hung "$session_pid" session_up && session_up &&
      wait_until 30 gnome_shell_up_or_hung "$session_pid" "$shell_up" && "$shell_up" && break
    [ "$attempt" != 3 ] || { tail -20 "$desktop_dir/gnome-session.log" >&2; fail "the GNOME session did not start"; }
    echo "the GNOME session or its shell did not start: started again"
    for part in $(pgrep -P "$session_pid"); do
      pkill -KILL -P "$part" 2>/dev/null || true
      kill -KILL "$part" 2>/dev/null || true
    done
    kill -KILL "$session_pid" 2>/dev/null || true
    wait "$session_pid" 2>/dev/null || true
  done
  desktop_pids+=($(pgrep -P "$session_pid"))
}

# session_bus_owner NAME: the command name of the process that owns NAME on the session bus.
session_bus_owner() {
  local pid
  pid=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.GetConnectionUnixProcessID "$1" 2>/dev/null | sed -E 's/.*uint32 ([0-9]+).*/\1/') || return 1
  [ -n "$pid" ] && cat "/proc/$pid/comm"
}
session_inhibited() {
  gdbus call --session -d org.gnome.SessionManager -o /org/gnome/SessionManager \
    -m org.gnome.SessionManager.IsInhibited 8 | grep -q true
}

# each_session_inhibitor CLIENT KEY: with the watcher running ($saver_pid) and no show mode, for
# each way of holding the session back (org.gnome.SessionManager.Inhibit with the idle flag,
# released or its holder killed; org.freedesktop.ScreenSaver.Inhibit as browsers call it, which
# GNOME passes on): CLIENT (tests/idle/screensaver_inhibitor) holds it, KEY (a function: a key
# that ends a show mode, if one runs) starts the count, no show mode for 8 s, then one 3 s after
# the release. Descriptor 7 feeds the holder.
each_session_inhibitor() {
  local way interface end holder
  for way in "--session-manager release" "--session-manager leave" "screensaver release"; do
    read -r interface end <<<"$way"
    [ "$interface" = screensaver ] && interface=""
    rm -f "$desktop_dir/hold.in"
    mkfifo "$desktop_dir/hold.in"
    "$1" $interface <"$desktop_dir/hold.in" >"$desktop_dir/hold.out" 2>&1 &
    holder=$!
    desktop_pids+=($holder)
    exec 7>"$desktop_dir/hold.in"
    wait_until 10 test -s "$desktop_dir/hold.out" || fail "$way: nothing held: $(cat "$desktop_dir/hold.out")"
    # GNOME's org.freedesktop.ScreenSaver answers before the session manager has its inhibitor.
    wait_until 5 session_inhibited || fail "$way: the session manager holds nothing"
    "$2"
    expect_no_show_for 8 "$way: an idle inhibitor held"
    if [ "$end" = release ]; then
      exec 7>&-
      wait_until 5 grep -q released "$desktop_dir/hold.out" || fail "$way: not released: $(cat "$desktop_dir/hold.out")"
    else
      kill -KILL "$holder"
      exec 7>&-
    fi
    released_at=$(date +%s.%N)
    expect_started_after "$released_at" 3 "$way"
    "$2"
  done
}
