# The on-idle watcher as the end-to-end scripts run it, sourced after tests/support/desktop.sh
# and saver_process.sh: the watcher is "the saver" there ($saver_pid, its status), and the show
# mode it starts is its child. Test clients that hold an inhibitor until their standard input
# ends are fed from descriptors 7 and 8, which the watcher must not hold open.

# start_watcher: `$saver --on-idle 3s` in the background, once it has said its line; $started_at
# is when its process started (its idle count cannot start earlier).
start_watcher() {
  rm -f "$desktop_dir/saver.out"  # not the last watcher's line
  "$saver" --on-idle 3s >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" 7>&- 8>&- &
  saver_pid=$!
  wait_until 10 test -s "$desktop_dir/saver.out" || { cat "$desktop_dir/saver.err" >&2; fail "the watcher did not start"; }
  started_at=$(process_start "$saver_pid")
}
elapsed() { python3 -c "import time; print(f'{time.time() - $1:.2f}')"; }
child_runs() { pgrep -P "$saver_pid" >/dev/null; }

# expect_started_after FROM LEAST [WHAT]: the watcher starts the show mode LEAST s after FROM,
# not before and not 2 s later, by the kernel's record of the start (the screen of a busy
# machine may take longer to show it).
expect_started_after() {
  local what=${3:-the start} after
  wait_until $((${2%.*} + 10)) child_runs || fail "no show mode $(elapsed "$1") s after $what: $(cat "$desktop_dir/saver.err")"
  after=$(started_after "$(pgrep -P "$saver_pid")" "$1")
  python3 -c "import sys; sys.exit(0 if $2 - 0.3 <= $after <= $2 + 2 else 1)" || fail "the show mode started $after s after $what, not $2 s"
  echo "show mode started $after s after $what"
}
expect_no_show_for() {  # SECONDS WHAT
  local deadline=$((SECONDS + $1))
  while ((SECONDS < deadline)); do
    child_runs && fail "$2: the show mode started"
    sleep 0.2
  done
}

# hold_with CLIENT FD: CLIENT holds its inhibitor (its first line said) until release FD.
hold_with() {
  mkfifo "$desktop_dir/hold$2.in"
  "$1" <"$desktop_dir/hold$2.in" >"$desktop_dir/hold$2.out" 2>&1 &
  holder=$!
  desktop_pids+=($holder)
  eval "exec $2>\"\$desktop_dir/hold$2.in\""
  wait_until 10 test -s "$desktop_dir/hold$2.out" || fail "$1 holds nothing"
}
release() {  # FD: $released_at once the holder says it has let go
  eval "exec $1>&-"
  wait_until 5 grep -q released "$desktop_dir/hold$1.out" || fail "the holder did not release: $(cat "$desktop_dir/hold$1.out")"
  released_at=$(date +%s.%N)
}

# A session bus of the test's own, on which no one but the watcher answers org.freedesktop.ScreenSaver.
session_bus_start() {
  dbus-daemon --session --nofork --address="unix:path=$desktop_dir/bus" >/dev/null 2>&1 &
  desktop_pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$desktop_dir/bus
  wait_until 10 test -S "$desktop_dir/bus" || fail "no session bus"
}

# signal_ends_both SIGNAL: the signal to the watcher ends it with status 0, and with it the show
# mode it started, if one runs.
signal_ends_both() {
  local child
  child=$(pgrep -P "$saver_pid" || true)
  kill -s "$1" "$saver_pid"
  expect_exit 0 5 "SIG$1 to the watcher"
  [ -z "$child" ] || ! kill -0 "$child" 2>/dev/null || fail "SIG$1: the show mode outlived the watcher"
}
