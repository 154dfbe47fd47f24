# The real XScreenSaver's side of its end-to-end tests, sourced after x11_desktop.sh: the build
# installed under $prefix, a user made for the test in $user with home $home (XScreenSaver runs
# no display mode as root), removed again on exit, and that user's settings as saved before.
#   source x11_xscreensaver_user.sh BUILD_DIR
source "$(dirname "${BASH_SOURCE[0]}")/../support/test_user.sh" vzxss XScreenSaver
command -v xscreensaver >/dev/null || fail "xscreensaver is not installed (scripts/install-deps)"

prefix=$desktop_dir/prefix
trap 'status=$?; cleanup_user; desktop_stop; rm -rf "$desktop_dir"; exit $status' EXIT

cmake --install "$1" --prefix "$prefix" >/dev/null
test_user_add
as_user() { runuser -u "$user" -- env DISPLAY="$DISPLAY" HOME="$home" "$@"; }
running() { as_user xscreensaver-command -version >/dev/null 2>&1; }

# Settings the user saved before, with a list of their own (maze; Qix, disabled): the mode
# added is third.
cat >"$home/.xscreensaver" <<'SETTINGS'
# XScreenSaver Preferences File
timeout:	1:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
mode:		one
selected:	0
programs:								      \
				maze --root				    \n\
-				"Qix (solid)" qix -root -solid	    \n
pointerHysteresis:	10
SETTINGS
chown "$user" "$home/.xscreensaver"
