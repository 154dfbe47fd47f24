# A user made for an end-to-end test, for screen-saver hosts that run no mode as root, sourced
# after tests/support/desktop.sh (by way of x11_desktop.sh): needs root (else the test is
# skipped, status 77). Sets $user (PREFIX and the shell's pid) and $home (in the test's folder,
# which is opened to the user); test_user_add makes the user, cleanup_user ends its processes
# and removes it, for the caller's exit trap.
#   source test_user.sh PREFIX WHAT_NEEDS_IT
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: needs root to make a user for $2"
  exit 77
fi
user=$1$$
home=$desktop_dir/home
cleanup_user() {
  pkill -KILL -u "$user" 2>/dev/null || true
  userdel -r "$user" >/dev/null 2>&1 || true
}
test_user_add() { useradd --create-home --home-dir "$home" "$user"; }
chmod 755 "$desktop_dir"
