#!/usr/bin/env bash
# A new user's first hour, as the README tells it, on a copy of the project's files:
# - the first command (scripts/run-saver) says one line and does nothing else where there is no
#   desktop; it installs only scripts/packages/saver.txt, which holds no Wine, cross compiler,
#   fuzzing tool, test library or foreign architecture, and builds the saver and nothing else;
#   on a Wayland desktop with no X display at all (headless sway) it runs the saver, which a key
#   ends;
# - the README's install lines, verbatim, give a stripped release program in ~/.local that runs,
#   for root and for a user, whose next login finds it and its manual page on PATH;
# - the README's package lines, verbatim as root, install the package (removed again after).
#   first_run_test.sh SOURCE_DIR
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: needs root (sway runs as nobody, a user is made, the package is installed)"
  exit 77
fi
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../wayland/wayland_desktop.sh"
source "$here/../support/saver_process.sh"
source "$here/package_support.sh"
source_dir=$1
work=$desktop_dir
tree=$work/vorlendaze
mkdir "$tree"
(cd "$source_dir" && git ls-files -z | xargs -0 cp --parents -t "$tree")

# No desktop: one line, nothing installed or built.
status=0
(cd "$tree" && env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" scripts/run-saver) >"$work/out" 2>"$work/err" || status=$?
[ $status -eq 1 ] && [ "$(wc -l <"$work/err")" -eq 1 ] && grep -q '^run-saver: no desktop' "$work/err" ||
  fail "scripts/run-saver without a desktop: status $status, $(cat "$work/out" "$work/err")"
[ ! -e "$tree/build" ] || fail "scripts/run-saver without a desktop configured a build"

packages=$(VORLENDAZE_LIST_PACKAGES=1 "$tree/scripts/install-deps" saver)
bad=$(grep -E 'wine|mingw|clang|qemu|aarch64|:|gtest|gmock|benchmark|xvfb|xdotool' <<<"$packages" || true)
[ -z "$bad" ] || fail "the first command would install $(echo $bad)"
grep -qx 'scripts/install-deps saver' "$tree/scripts/run-saver" || fail "scripts/run-saver installs more than saver.txt"

# What building the saver alone compiles: the saver's own floors, no test, tool or benchmark.
(cd "$tree" && cmake --preset saver >/dev/null)
built=$(ninja -C "$tree/build" -n vorlendaze | sed -n 's/.*Building CXX object \([^ ]*\)/\1/p')
[ -n "$built" ] || fail "nothing to build for the saver"
others=$(grep -vE '^(engine|image|toolkit|platform/(x11|wayland|posix|dbus|CMakeFiles/vorlendaze_platform_common\.dir)|saver|programs)/' <<<"$built" || true)
[ -z "$others" ] || fail "building the saver compiles $(echo $others)"
linked=$(ninja -C "$tree/build" -n vorlendaze | grep -c 'Linking CXX executable' || true)
[ "$linked" = 1 ] || fail "building the saver links $linked programs"

# The first command on a Wayland desktop that has no X server: it builds, then the saver covers
# the output in white with the picture in the middle, and a key ends it.
sway_start 1920x1080@60Hz
painted() {
  capture "$work/shot.ppm" || return 1
  local corner middle
  { read -r corner; read -r middle; } < <(pixels "$work/shot.ppm" 3,3 960,540)
  is_white "$corner" && ! is_white "$middle"
}
painted_or_ended() { painted || ! saver_running; }
# The build gets every processor: beside the rest of a parallel suite it is the slowest step.
(cd "$tree" && exec env JOBS="$(nproc)" scripts/run-saver) >"$work/run.log" 2>"$desktop_dir/saver.err" &
saver_pid=$!
wait_until 900 painted_or_ended && saver_running ||
  { cat "$work/run.log" "$desktop_dir/saver.err" >&2; fail "scripts/run-saver showed nothing on sway"; }
[ "$(readlink "/proc/$saver_pid/exe")" = "$tree/build/bin/vorlendaze" ] || fail "scripts/run-saver runs $(readlink "/proc/$saver_pid/exe")"
wtype -s 300 -k Escape
expect_exit 0 5 "scripts/run-saver on sway, Escape"

# readme_block HEADING N: the README's Nth block of commands below HEADING, as it stands.
readme_block() {
  sed -n "/^## $1/,/^## /{/^\`\`\`sh\$/,/^\`\`\`\$/p}" "$tree/README.md" |
    awk -v n="$2" '/^```sh$/ {block++; next} /^```$/ {next} block == n'
}
# The install lines as the README has them, with a home of the test's own.
lines=$(readme_block 'Installing (Linux)' 1)
[ "$(wc -l <<<"$lines")" = 2 ] || fail "no install lines in the README"
mkdir "$work/home"
(cd "$tree" && HOME=$work/home bash -euo pipefail -c "$lines") >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  fail "the README's install lines failed"
}
program=$work/home/.local/bin/vorlendaze
version=$("$program" --version) || fail "the installed program does not run"
[[ "$version" == "vorlendaze "* ]] || fail "--version says $version"
[ -f "$work/home/.local/libexec/vorlendaze/Screensaver.bmp" ] || fail "no picture beside the installed program"
readelf -S "$program" >"$work/sections"
! grep -q '\.symtab' "$work/sections" || fail "the installed program is not stripped"

# The same lines as a user in a tree of their own (everything is installed already: no root
# needed); at the next login the program and its manual page are on PATH.
user=vzrun$$
useradd --create-home --home-dir "$work/user" --shell /bin/bash "$user"
cleanup_user() { pkill -KILL -u "$user" 2>/dev/null || true; userdel -r "$user" >/dev/null 2>&1 || true; }
trap 'status=$?; cleanup_user; desktop_stop; rm -rf "$desktop_dir" "${desktop_extra_dirs[@]}"; exit $status' EXIT
chown -R "$user" "$tree"
chmod 755 "$work"
runuser -u "$user" -- env -C "$tree" HOME="$work/user" bash -euo pipefail -c "$lines" >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  fail "the README's install lines failed for a user"
}
found=$(runuser -l "$user" -c 'command -v vorlendaze && man -w 6 vorlendaze' 2>&1) ||
  fail "after a login, the user's install is not found: $found"
[ "$found" = "$work/user/.local/bin/vorlendaze"$'\n'"$work/user/.local/share/man/man6/vorlendaze.6.gz" ] ||
  fail "after a login: $found"
chown -R root "$tree"

# The package lines as the README has them, as root (nothing is left installed).
package_lines=$(readme_block 'Installing (Linux)' 2)
[ "$(wc -l <<<"$package_lines")" = 2 ] || fail "no package lines in the README"
if package_installed; then
  echo "the package lines not run: a vorlendaze package is installed on this machine already"
else
  package_installed_by_us=true
  trap 'status=$?; remove_package_on_exit; cleanup_user; desktop_stop; rm -rf "$desktop_dir" "${desktop_extra_dirs[@]}"; exit $status' EXIT
  # Another installer may hold dpkg's lock for a while.
  for attempt in $(seq 1 60); do
    status=0
    (cd "$tree" && HOME=$work/home bash -euo pipefail -c "$package_lines") >"$work/package.log" 2>&1 || status=$?
    [ $status -ne 0 ] && grep -q "dpkg frontend lock\|dpkg status database is locked" "$work/package.log" || break
    sleep 5
  done
  [ $status -eq 0 ] || { cat "$work/package.log" >&2; fail "the README's package lines failed"; }
  [ "$(/usr/bin/vorlendaze --version)" = "$version" ] || fail "the package's program says $(/usr/bin/vorlendaze --version)"
  remove_package
fi
echo "PASS: first run installs $(wc -l <<<"$packages") packages, builds $(wc -l <<<"$built") files and runs on sway; installed as the README says, by root and a user ($(stat -L -c %s "$program") bytes)"
