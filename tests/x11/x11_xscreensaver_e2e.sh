#!/usr/bin/env bash
# The installed display mode under the real XScreenSaver: Xvfb, the Debian xscreensaver
# package run as an unprivileged user made for the test (it runs no display mode as root).
# `vorlendaze --add-to-xscreensaver --picture` puts the mode into the user's list, first into a
# ~/.xscreensaver of the user's own (every other setting kept), then for a user who never saved
# settings. Selected by number, the screen shows the user's picture centred, white around it, in
# exact pass states of the hue cycle, changing; deactivated, the mode's process is gone within
# two seconds and the screen is as it was before.
#   x11_xscreensaver_e2e.sh BUILD_DIR CYCLE_STATES [SECONDS_TO_END]
# SECONDS_TO_END is 2 for the program as shipped; a sanitizer build, which checks for leaks
# on its way out, is given longer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_desktop.sh"
build=$1
cycle_states=$2
seconds_to_end=${3:-2}

source "$here/x11_xscreensaver_user.sh" "$build"
# The user's own picture, in a folder whose name needs quoting.
mkdir "$home/my pictures"
picture="$home/my pictures/holiday.bmp"
convert -size 161x99 gradient:'#ff2000-#0030ff' -swirl 120 -type TrueColor "BMP3:$picture"
chown -R "$user" "$home/my pictures"
read -r picture_width picture_height < <(identify -format '%w %h\n' "$picture")

# Every state the picture can show: as read, and after 1..71 passes.
mkdir "$desktop_dir/states"
"$cycle_states" "$picture" "$desktop_dir/states"

desktop_start -screen 0 1280x800x24
left=$(python3 -c "print(round(1280 / 2 - $picture_width / 2))")
top=$(python3 -c "print(round(800 / 2 - $picture_height / 2))")

outside_list() { sed '/^programs:/,/[^\\]$/d' "$1"; }
cp "$home/.xscreensaver" "$desktop_dir/settings-before"
added=$(as_user "$prefix/bin/vorlendaze" --add-to-xscreensaver --picture "$picture") || fail "--add-to-xscreensaver failed"
echo "$added"
diff <(outside_list "$desktop_dir/settings-before") <(outside_list "$home/.xscreensaver") || fail "other settings changed"
cmp -s "$desktop_dir/settings-before" "$home/.xscreensaver.vorlendaze.bak" || fail "no backup of the settings"
number=$(sed -n 's/.*xscreensaver-command -select \([0-9]*\).*/\1/p' <<<"$added")
[ "$number" = 3 ] || fail "the mode is not third in the list: $added"
again=$(as_user "$prefix/bin/vorlendaze" --add-to-xscreensaver --picture "$picture")
[[ "$again" == *"already number 3"* ]] || fail "a second time changed the list: $again"

screenshot() { import -window root -depth 8 "rgb:$1"; }
shown_state() { cycle_state_on_screen "$1" "$desktop_dir/states" "$left" "$top" "$picture_width" "$picture_height" 1280 800; }

screenshot "$desktop_dir/before.rgb"
as_user xscreensaver -no-splash >"$desktop_dir/xscreensaver.log" 2>&1 &
desktop_pids+=($!)
wait_until 20 running || { cat "$desktop_dir/xscreensaver.log" >&2; fail "xscreensaver did not start"; }

as_user xscreensaver-command -select "$number" >/dev/null
mode_pid=""
find_mode() { mode_pid=$(pgrep -u "$user" -x vorlendaze | head -n1); [ -n "$mode_pid" ]; }
wait_until 20 find_mode || { cat "$desktop_dir/xscreensaver.log" >&2; fail "xscreensaver started no vorlendaze"; }
[ "$(readlink "/proc/$mode_pid/exe")" = "$prefix/libexec/vorlendaze/vorlendaze" ] || fail "not the installed program"

# Three different exact pass states, the picture centred on white.
seen=()
wait_until 60 three_states || { cat "$desktop_dir/xscreensaver.log" >&2; fail "saw pass states '${seen[*]}' only"; }

as_user xscreensaver-command -deactivate >/dev/null
# Exited: no such process, or one only waiting to be reaped (its parent xscreensaver-gfx has
# ended too, and a container's first process may never reap it).
mode_gone() { ! kill -0 "$mode_pid" 2>/dev/null || [[ "$(ps -o stat= -p "$mode_pid")" == Z* ]]; }
wait_until "$seconds_to_end" mode_gone || { ps -o pid,stat,ppid,comm -p "$mode_pid" >&2; tail -5 "$desktop_dir/xscreensaver.log" >&2; fail "the display mode still runs $seconds_to_end s after -deactivate"; }
as_is_before() { screenshot "$desktop_dir/after.rgb"; cmp -s "$desktop_dir/before.rgb" "$desktop_dir/after.rgb"; }
wait_until 5 as_is_before || fail "something is left on screen after -deactivate"
grep -i "vorlendaze:" "$desktop_dir/xscreensaver.log" && fail "the mode reported an error"
echo "xscreensaver ran the installed mode (states ${seen[*]}) and ended it"

# A user who never saved settings: the list is XScreenSaver's own with the mode added, so no
# mode drops off it, and XScreenSaver runs it by its number, with a PNG picture.
as_user xscreensaver-command -exit >/dev/null || true
stopped() { ! running; }
wait_until 10 stopped || fail "xscreensaver did not exit"
rm -f "$home/.xscreensaver" "$home/.xscreensaver.vorlendaze.bak"
# This time the user's picture is a PNG (named .jpg: its content decides).
picture="$home/my pictures/screenshot.jpg"
convert -size 161x99 gradient:'#00ff40-#a000ff' -swirl 200 -type TrueColor "PNG24:$picture"
chown "$user" "$picture"
rm -rf "$desktop_dir/states"
mkdir "$desktop_dir/states"
"$cycle_states" "$picture" "$desktop_dir/states"
added=$(as_user "$prefix/bin/vorlendaze" --add-to-xscreensaver --picture "$picture") || fail "--add-to-xscreensaver failed without settings"
echo "$added"
number=$(sed -n 's/.*xscreensaver-command -select \([0-9]*\).*/\1/p' <<<"$added")
grep -q "maze --root" "$home/.xscreensaver" || fail "XScreenSaver's own modes are not in the new list"
[ ! -e "$home/.xscreensaver.vorlendaze.bak" ] || fail "a backup of nothing"
as_user xscreensaver -no-splash >>"$desktop_dir/xscreensaver.log" 2>&1 &
desktop_pids+=($!)
wait_until 20 running || fail "xscreensaver did not start again"
as_user xscreensaver-command -select "$number" >/dev/null
seen=()
wait_until 60 three_states || { tail -20 "$desktop_dir/xscreensaver.log" >&2; fail "without settings: saw pass states '${seen[*]}' only"; }
echo "PASS: added to a saved list and to XScreenSaver's own, selected by number, the user's picture cycling"
