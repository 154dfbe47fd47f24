#!/usr/bin/env bash
# A new user's first hour, as the README tells it, on a copy of the project's files:
# - the first command (scripts/run-saver) installs only scripts/packages/saver.txt, which holds
#   no Wine, cross compiler, fuzzing tool, test library or foreign architecture, and builds the
#   saver and nothing else;
# - the README's install lines, verbatim, give a stripped release program in ~/.local that runs.
#   first_run_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/vorlendaze
mkdir "$tree"
(cd "$source_dir" && git ls-files -z | xargs -0 cp --parents -t "$tree")

packages=$(VORLENDAZE_LIST_PACKAGES=1 "$tree/scripts/install-deps" saver)
bad=$(grep -E 'wine|mingw|clang|qemu|aarch64|:|gtest|gmock|benchmark|xvfb|xdotool' <<<"$packages" || true)
[ -z "$bad" ] || fail "the first command would install $(echo $bad)"
grep -qx 'scripts/install-deps saver' "$tree/scripts/run-saver" || fail "scripts/run-saver installs more than saver.txt"

# What building the saver alone compiles: the saver's own floors, no test, tool or benchmark.
(cd "$tree" && cmake --preset saver >/dev/null)
built=$(ninja -C "$tree/build" -n vorlendaze | sed -n 's/.*Building CXX object \([^ ]*\)/\1/p')
[ -n "$built" ] || fail "nothing to build for the saver"
others=$(grep -vE '^(engine|image|toolkit|platform/(x11|wayland|posix|CMakeFiles/vorlendaze_platform_common\.dir)|saver|programs)/' <<<"$built" || true)
[ -z "$others" ] || fail "building the saver compiles $(echo $others)"
linked=$(ninja -C "$tree/build" -n vorlendaze | grep -c 'Linking CXX executable' || true)
[ "$linked" = 1 ] || fail "building the saver links $linked programs"

# The install lines as the README has them, with a home of the test's own.
lines=$(sed -n '/^## Installing (Linux)/,/^## /{/^```sh$/,/^```$/p}' "$tree/README.md" | sed '/^```/d' | head -n 2)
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
echo "PASS: first run installs $(wc -l <<<"$packages") packages and builds $(wc -l <<<"$built") files; installed as the README says ($(stat -L -c %s "$program") bytes)"
