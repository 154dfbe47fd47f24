# Starting GNOME Shell 43 for the tests, with or without its session manager. Now and then it
# hangs as it starts, in the child it forks for ibus-daemon (whose child setup runs JavaScript
# between fork and exec and waits there for a lock another thread held): such a start is made
# again. It is known by that child, still the shell's own program seconds after the fork, so a
# hung start costs seconds, not the minutes a loaded machine's stretched waits allow a start.

# gnome_shell_hung ROOT: true once a GNOME Shell at or under process ROOT has had a forked child
# that is not yet running its own program for 5 s ($gnome_shell_hung_since: when one was first
# seen; empty before a start).
gnome_shell_hung() {
  local shell child shell_exe forked=
  for shell in "$1" $(pgrep -P "$1"); do
    shell_exe=$(readlink "/proc/$shell/exe" 2>/dev/null) || continue
    [ "${shell_exe##*/}" = gnome-shell ] || continue
    for child in $(pgrep -P "$shell"); do
      [ "$(readlink "/proc/$child/exe" 2>/dev/null)" = "$shell_exe" ] && forked=1
    done
  done
  if [ -z "$forked" ]; then
    gnome_shell_hung_since=
    return 1
  fi
  gnome_shell_hung_since=${gnome_shell_hung_since:-$SECONDS}
  ((SECONDS - gnome_shell_hung_since >= 5))
}

# gnome_shell_up_or_hung ROOT READY: true once the function READY says the shell has started, or
# once its start hung (gnome_shell_hung ROOT).
gnome_shell_up_or_hung() {
  "$2" || gnome_shell_hung "$1"
}

# gnome_shell_start LOG DISPLAY_NAME READY ARGUMENT...: gnome-shell with those arguments, its
# output in LOG; sets $compositor_pid once the function READY says the shell has started. A hung
# start is made again, up to three in all; a shell still starting may not heed SIGTERM, so it is
# killed, and its Wayland socket removed for the next.
gnome_shell_start() {
  local log=$1 name=$2 ready=$3 attempt child
  shift 3
  for attempt in 1 2 3; do
    gnome-shell "$@" >"$log" 2>&1 &
    compositor_pid=$!
    desktop_pids+=($compositor_pid)
    gnome_shell_hung_since=
    wait_until 40 gnome_shell_up_or_hung "$compositor_pid" "$ready" && "$ready" && return 0
    [ "$attempt" = 3 ] && tail -n 30 "$log" >&2
    for child in $(pgrep -P "$compositor_pid"); do kill -KILL "$child" 2>/dev/null || true; done
    kill -KILL "$compositor_pid" 2>/dev/null || true
    wait "$compositor_pid" 2>/dev/null || true
    rm -f "$XDG_RUNTIME_DIR/$name" "$XDG_RUNTIME_DIR/$name.lock"
    [ "$attempt" = 3 ] || echo "GNOME Shell did not start: started again"
  done
  fail "GNOME Shell did not start"
}
