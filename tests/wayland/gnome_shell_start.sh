# gnome_shell_start LOG DISPLAY_NAME READY ARGUMENT...: gnome-shell with those arguments, its
# output in LOG; sets $compositor_pid once the function READY says the shell has started.
# GNOME Shell 43 now and then hangs as it starts, in the child it forks for ibus-daemon (whose
# child setup runs JavaScript between fork and exec and waits there for a lock another thread
# held): such a start is made again, up to three in all. A shell still starting may not heed
# SIGTERM, so it is killed, and its Wayland socket removed for the next.
gnome_shell_start() {
  local log=$1 name=$2 ready=$3 attempt child
  shift 3
  for attempt in 1 2 3; do
    gnome-shell "$@" >"$log" 2>&1 &
    compositor_pid=$!
    desktop_pids+=($compositor_pid)
    wait_until 40 "$ready" && return 0
    [ "$attempt" = 3 ] && tail -n 30 "$log" >&2
    for child in $(pgrep -P "$compositor_pid"); do kill -KILL "$child" 2>/dev/null || true; done
    kill -KILL "$compositor_pid" 2>/dev/null || true
    wait "$compositor_pid" 2>/dev/null || true
    rm -f "$XDG_RUNTIME_DIR/$name" "$XDG_RUNTIME_DIR/$name.lock"
    [ "$attempt" = 3 ] || echo "GNOME Shell did not start: started again"
  done
  fail "GNOME Shell did not start"
}
