#!/usr/bin/env bash
# Pictures in folders named with what a path can hold, under the real XScreenSaver: Xvfb, the
# Debian xscreensaver package run as an unprivileged user made for the test. For each path,
# `vorlendaze --add-to-xscreensaver --picture PATH` puts the mode into the user's list (its one
# entry replaced each time); XScreenSaver, selecting it by the number printed, runs the mode with
# exactly PATH as its picture (its process's arguments) and the picture shows centred, cycling.
# Then in a file of two lists, the one XScreenSaver uses indented: that one is edited and the
# number printed is the one XScreenSaver runs.
#   x11_xscreensaver_paths_e2e.sh BUILD_DIR CYCLE_STATES
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_desktop.sh"
build=$1
cycle_states=$2

source "$here/x11_xscreensaver_user.sh" "$build"

# One picture, copied under every name, so the hue cycle's states are made once.
convert -size 161x99 gradient:'#ff2000-#0030ff' -swirl 120 -type TrueColor "BMP3:$desktop_dir/picture.bmp"
mkdir "$desktop_dir/states"
"$cycle_states" "$desktop_dir/picture.bmp" "$desktop_dir/states"

desktop_start -screen 0 1280x800x24
left=$(python3 -c "print(round(1280 / 2 - 161 / 2))")
top=$(python3 -c "print(round(800 / 2 - 99 / 2))")

stopped() { ! running; }
mode_pid=""
# The mode running now (an earlier case's may wait to be reaped: a container's first process
# may never reap it).
find_mode() { mode_pid=$(ps -u "$user" -o pid=,stat=,comm= | awk '$3 == "vorlendaze" && $2 !~ /^Z/ {print $1; exit}'); [ -n "$mode_pid" ]; }
picture_shown() {
  import -window root -depth 8 "rgb:$desktop_dir/now.rgb"
  [ "$(cycle_state_on_screen "$desktop_dir/now.rgb" "$desktop_dir/states" "$left" "$top" 161 99 1280 800)" != none ]
}

# Folder names: each a case the quoting must survive, for XScreenSaver's reader and the shell.
names=(
  "Mum's photos"
  "\"best\" \$HOME \`date\` \$(id) \\n \\\\ \\' a	b !#;&|<>*?[]{}~"
  $'two\nlines, 100% \\ and \\n'
  $'Gr\xc3\xbc\xc3\x9fe \xe2\x98\x83 \xe9 (Latin-1)'
  " leading and trailing blanks "
)
# runs_with PICTURE NUMBER: added, the mode is NUMBER in the list, and XScreenSaver, selecting
# it by that number, runs it with exactly PICTURE, the picture shown.
runs_with() {
  local picture=$1 shown added number xscreensaver_pid
  shown=$(printf '%q' "$picture")
  added=$(as_user "$prefix/bin/vorlendaze" --add-to-xscreensaver --picture "$picture") || fail "$shown: --add-to-xscreensaver failed"
  number=$(sed -n 's/.*xscreensaver-command -select \([0-9]*\).*/\1/p' <<<"$added")
  [ "$number" = "$2" ] || fail "$shown: not number $2 in the list: $added"

  as_user xscreensaver -no-splash >"$desktop_dir/xscreensaver.log" 2>&1 &
  xscreensaver_pid=$!
  wait_until 20 running || { cat "$desktop_dir/xscreensaver.log" >&2; fail "xscreensaver did not start"; }
  as_user xscreensaver-command -select "$number" >/dev/null
  wait_until 20 find_mode || { cat "$desktop_dir/xscreensaver.log" >&2; fail "$shown: xscreensaver started no vorlendaze"; }
  # Its arguments, byte for byte: --root --picture PATH.
  tr "\0" "\n" <"/proc/$mode_pid/cmdline" | head -1 | grep -q vorlendaze || fail "$shown: not the mode: $(tr "\0" " " <"/proc/$mode_pid/cmdline")"
  tail -c +"$(( $(tr '\0' '\n' <"/proc/$mode_pid/cmdline" | head -1 | wc -c) + 1 ))" "/proc/$mode_pid/cmdline" >"$desktop_dir/arguments"
  printf '%s\0' --root --picture "$picture" | cmp -s - "$desktop_dir/arguments" ||
    fail "$shown: the mode runs with $(od -c "$desktop_dir/arguments" | head -5)"
  wait_until 30 picture_shown || { tail -5 "$desktop_dir/xscreensaver.log" >&2; fail "$shown: the picture is not shown"; }
  ! grep -i "vorlendaze:" "$desktop_dir/xscreensaver.log" || fail "$shown: the mode reported an error"
  as_user xscreensaver-command -exit >/dev/null || true
  wait_until 10 stopped || fail "xscreensaver did not exit"
  wait "$xscreensaver_pid" 2>/dev/null || true
  pkill -KILL -u "$user" -x vorlendaze 2>/dev/null || true
  echo "ran with $shown"
}

for name in "${names[@]}"; do
  folder="$home/$name"
  mkdir "$folder"
  cp "$desktop_dir/picture.bmp" "$folder/garden.bmp"
  chown -R "$user" "$folder"
  runs_with "$folder/garden.bmp" 3
done

# Lists XScreenSaver reads as it does: two, the last the one it uses, that one indented.
cat >"$home/.xscreensaver" <<'SETTINGS'
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
mode:		one
selected:	0
programs:	maze --root \n
splash:		False
   programs:								      \
				maze --root				    \n\
-				"Qix (solid)" qix -root -solid	    \n\
				attraction --root			    \n
SETTINGS
runs_with "$home/Mum's photos/garden.bmp" 4
grep -q '^programs:	maze --root \\n$' "$home/.xscreensaver" || fail "the list XScreenSaver does not use was changed"
echo "PASS: XScreenSaver ran the mode with each picture path as it is, the picture shown"
