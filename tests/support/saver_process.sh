# The saver as the end-to-end scripts run it in the background, sourced after
# tests/support/desktop.sh: its process in $saver_pid (started by the script's own start_saver),
# its stderr in $desktop_dir/saver.err, its exit status in $saver_status.

saver_pid=""
saver_status=""
saver_running() { kill -0 "$saver_pid" 2>/dev/null; }
# wait_saver_exit SECONDS: false when still running after that; the status in $saver_status.
wait_saver_exit() {
  wait_until "$1" eval '! saver_running' || return 1
  saver_status=0
  wait "$saver_pid" || saver_status=$?
}
expect_exit() {  # expect_exit STATUS SECONDS WHAT
  wait_saver_exit "$2" || { kill "$saver_pid"; fail "$3: the saver still runs after $2 s"; }
  [ "$saver_status" -eq "$1" ] || { cat "$desktop_dir/saver.err" >&2; fail "$3: exit status $saver_status, not $1"; }
}
expect_still_running() {  # expect_still_running SECONDS WHAT
  sleep "$1"
  saver_running || { cat "$desktop_dir/saver.err" >&2; fail "$2: the saver ended"; }
}
# process_start PID: when process PID started, in seconds since the epoch (the kernel's record,
# to 10 ms), whatever the machine's load did since.
process_start() {
  python3 - "$1" <<'PY'
import os, sys, time
ticks = int(open(f'/proc/{sys.argv[1]}/stat').read().rsplit(')', 1)[1].split()[19])
# The boot time from the clocks, not /proc/stat's btime: that is whole seconds, up to 1 s off.
boot = time.time() - time.clock_gettime(time.CLOCK_BOOTTIME)
print(f'{boot + ticks / os.sysconf("SC_CLK_TCK"):.2f}')
PY
}
# started_after PID FROM: seconds from FROM (seconds since the epoch, as date +%s.%N) to the
# start of process PID.
started_after() { python3 -c "print(f'{$(process_start "$1") - $2:.2f}')"; }

# expect_second_show_modes_end: while one show mode shows, a second one started (with no
# argument, then with /s) ends within 5 s with status 0, saying how long it took.
expect_second_show_modes_end() {
  local arguments started second_pid status
  for arguments in "" "/s"; do
    started=$(date +%s%N)
    # shellcheck disable=SC2086
    "$saver" $arguments >"$desktop_dir/second.out" 2>"$desktop_dir/second.err" &
    second_pid=$!
    wait_until 5 eval '! kill -0 $second_pid 2>/dev/null' || fail "second show mode ($arguments): still running"
    status=0
    wait "$second_pid" || status=$?
    [ "$status" -eq 0 ] || fail "second show mode ($arguments): exit status $status: $(cat "$desktop_dir/second.err")"
    echo "second show mode ($arguments) ended after $((($(date +%s%N) - started) / 1000000)) ms"
  done
  saver_running || fail "a second show mode ended the first: $(cat "$desktop_dir/saver.err")"
}
