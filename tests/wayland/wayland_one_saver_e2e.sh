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
expect_second_show_modes_end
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
