#!/usr/bin/env bash
# One show mode per session on Wayland (headless sway): a second one started while one shows
# (two idle launchers, a restart race) ends at once with status 0 and leaves the first showing
# its passes; once the first has ended, the next one shows.
#   wayland_one_saver_e2e.sh SAVER CYCLE_STATES
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wayland_desktop.sh"
saver=$1
cycle_states=$2
source "$here/wayland_saver_checks.sh"

sway_start 1920x1080@60Hz
place_picture 1920 1080
start_show_mode
first_pid=$saver_pid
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
# The first still shows its passes, on top.
capture "$desktop_dir/one.ppm"
first=$(pass_state "$desktop_dir/one.ppm")
moved() { capture "$desktop_dir/two.ppm"; second=$(pass_state "$desktop_dir/two.ppm"); [ -n "$second" ] && [ "$second" != "$first" ]; }
wait_until 10 moved || fail "the first show mode's states did not go on: ${first:-none}, then ${second:-none}"
press Escape
expect_exit 0 5 "the first show mode: Escape"
# Its lock went with it.
start_show_mode
press Escape
expect_exit 0 5 "a show mode after the first: Escape"
[ "$saver_pid" != "$first_pid" ]
echo "PASS: one saver"
