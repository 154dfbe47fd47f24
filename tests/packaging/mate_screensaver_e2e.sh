#!/usr/bin/env bash
# The package's theme under the real mate-screensaver: Xvfb, Debian's mate-screensaver with a
# D-Bus session bus of its own, run as an unprivileged user made for the test (mate-screensaver
# runs a theme's command only from its own system folders, so the package is installed, and
# removed again after). The theme "screensavers-vorlendaze" chosen in the user's settings,
# `mate-screensaver-command --activate` shows the bundled picture centred, white around it, in
# exact pass states of the hue cycle, changing; a key ends it as mate-screensaver ends its
# themes, the theme's process gone within two seconds and the screen as it was before. Then the
# user's own copy of the entry in ~/.local/share/applications/screensavers, with --picture
# added, wins over the package's.
#   mate_screensaver_e2e.sh BUILD_DIR CYCLE_STATES [SECONDS_TO_END]
# SECONDS_TO_END is 2 for the program as shipped; a sanitizer build, which checks for leaks
# on its way out, is given longer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../x11/x11_desktop.sh"
build=$1
cycle_states=$2
seconds_to_end=${3:-2}

source "$here/../support/test_user.sh" vzmate mate-screensaver
for program in mate-screensaver dbus-run-session gsettings xdotool desktop-file-validate; do
  command -v "$program" >/dev/null || fail "$program is not installed (scripts/install-deps checks x11)"
done
source "$here/package_support.sh"
if package_installed; then
  echo "SKIP: a vorlendaze package is installed on this machine already; left as it is"
  exit 77
fi

trap 'status=$?; cleanup_user; desktop_stop; remove_package_on_exit; rm -rf "$desktop_dir"; exit $status' EXIT

mkdir "$desktop_dir/package"
make_package "$build" "$desktop_dir/package"
install_package
entry=/usr/share/applications/screensavers/vorlendaze.desktop
test_user_add

desktop_start -screen 0 1280x800x24
screenshot() { import -window root -depth 8 "rgb:$1"; }
# states_of PICTURE: every state of its cycle the saver can show (as read, after 1..71 passes),
# and where it sits on the screen.
states_of() {
  rm -rf "$desktop_dir/states"
  mkdir "$desktop_dir/states"
  "$cycle_states" "$1" "$desktop_dir/states"
  read -r picture_width picture_height < <(identify -format '%w %h\n' "$1")
  left=$(python3 -c "print(round(1280 / 2 - $picture_width / 2))")
  top=$(python3 -c "print(round(800 / 2 - $picture_height / 2))")
}
shown_state() { cycle_state_on_screen "$1" "$desktop_dir/states" "$left" "$top" "$picture_width" "$picture_height" 1280 800; }

# The user's session: its own bus (the address kept for the commands below), the theme chosen
# as a user chooses it in Screensaver Preferences, no lock, then the screen saver itself.
bus_file=$home/bus
as_user() {
  runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$DISPLAY" USER="$user" \
    XDG_CURRENT_DESKTOP=MATE GIO_USE_VFS=local GVFS_DISABLE_FUSE=1 NO_AT_BRIDGE=1 \
    ${bus:+DBUS_SESSION_BUS_ADDRESS="$bus"} "$@"
}
start_session() {
  rm -f "$bus_file"
  bus=""
  as_user dbus-run-session -- sh -c '
    echo "$DBUS_SESSION_BUS_ADDRESS" >"$1"
    gsettings set org.mate.screensaver lock-enabled false
    gsettings set org.mate.screensaver mode single
    gsettings set org.mate.screensaver themes "['"'"'screensavers-vorlendaze'"'"']"
    exec mate-screensaver --no-daemon' sh "$bus_file" >>"$desktop_dir/mate.log" 2>&1 &
  session_pid=$!
  desktop_pids+=($session_pid)
  wait_until 10 test -s "$bus_file" || { cat "$desktop_dir/mate.log" >&2; fail "no session bus"; }
  bus=$(cat "$bus_file")
  running() { as_user mate-screensaver-command --query >/dev/null 2>&1; }
  wait_until 20 running || { cat "$desktop_dir/mate.log" >&2; fail "mate-screensaver did not start"; }
}
stop_session() {
  kill "$session_pid" 2>/dev/null || true
  wait "$session_pid" 2>/dev/null || true
  pkill -KILL -u "$user" 2>/dev/null || true
}

# activate_and_end PROGRAM WHAT: activated, mate-screensaver runs PROGRAM (the package's) in
# its window showing three different exact pass states; a key ends it within $seconds_to_end s,
# leaving the screen as it was.
activate_and_end() {
  screenshot "$desktop_dir/before.rgb"
  as_user mate-screensaver-command --activate >/dev/null
  theme_pid=""
  find_theme() { theme_pid=$(pgrep -u "$user" -x vorlendaze | head -n1); [ -n "$theme_pid" ]; }
  wait_until 20 find_theme || { cat "$desktop_dir/mate.log" >&2; fail "$2: mate-screensaver started no vorlendaze"; }
  [ "$(readlink "/proc/$theme_pid/exe")" = "$1" ] || fail "$2: not the installed program: $(readlink "/proc/$theme_pid/exe")"
  tr '\0' '\n' <"/proc/$theme_pid/environ" | grep -q '^XSCREENSAVER_WINDOW=' || fail "$2: no XSCREENSAVER_WINDOW"
  seen=()
  wait_until 60 three_states || { tail -20 "$desktop_dir/mate.log" >&2; fail "$2: saw pass states '${seen[*]}' only"; }
  xdotool key space
  # Exited: no such process, or one only waiting to be reaped.
  theme_gone() { ! kill -0 "$theme_pid" 2>/dev/null || [[ "$(ps -o stat= -p "$theme_pid")" == Z* ]]; }
  wait_until "$seconds_to_end" theme_gone || { tail -5 "$desktop_dir/mate.log" >&2; fail "$2: the theme still runs $seconds_to_end s after a key"; }
  as_is_before() { screenshot "$desktop_dir/after.rgb"; cmp -s "$desktop_dir/before.rgb" "$desktop_dir/after.rgb"; }
  wait_until 5 as_is_before || fail "$2: something is left on screen after a key"
  grep -i "vorlendaze:" "$desktop_dir/mate.log" && fail "$2: the theme reported an error"
  echo "$2: mate-screensaver ran the theme (states ${seen[*]}) and a key ended it"
}

states_of /usr/libexec/vorlendaze/Screensaver.bmp
start_session
activate_and_end /usr/libexec/vorlendaze/vorlendaze "the package's theme"
stop_session

# The user's own entry, as the README tells: a copy with the picture added to its command. The
# picture's folder needs quoting.
mkdir -p "$home/.local/share/applications/screensavers" "$home/my pictures"
picture="$home/my pictures/holiday.jpg"
convert -size 161x99 gradient:'#ff2000-#0030ff' -swirl 120 -type TrueColor "PNG24:$picture"
sed "s|^Exec=\\(.*\\)|Exec=\\1 --picture \"$picture\"|" "$entry" >"$home/.local/share/applications/screensavers/vorlendaze.desktop"
valid_entry "$home/.local/share/applications/screensavers/vorlendaze.desktop" || fail "the user's entry is not valid"
chown -R "$user" "$home/.local" "$home/my pictures"
states_of "$picture"
start_session
activate_and_end /usr/libexec/vorlendaze/vorlendaze "the user's entry with a picture"
stop_session
remove_package
echo "PASS: mate-screensaver ran the package's theme and the user's own entry with a picture, and ended each on a key"
