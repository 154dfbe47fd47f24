#!/usr/bin/env bash
# The login's entry for the on-idle watcher, as the program writes it: valid for
# desktop-file-validate, naming the program and the picture by absolute paths (one that needs
# quoting too), replaced by a second call, removed; a folder that cannot be written and bad
# idle times are one line and a status that is not 0.
#   idle_autostart_e2e.sh SAVER
set -euo pipefail
saver=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlendaze-autostart.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed (scripts/install-deps)"
export HOME=$work/home
unset XDG_CONFIG_HOME
mkdir -p "$HOME" "$work/my \$pictures"
entry=$HOME/.config/autostart/vorlendaze.desktop
program=$(readlink -f "$saver")

# run EXPECTED_STATUS ARGS...: the program's output in $work/out, $work/err.
run() {
  local expected=$1 status=0
  shift
  (cd "$work" && "$saver" "$@") >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$expected" ] || fail "$*: status $status, not $expected: $(cat "$work/err")"
}
one_line() { [ "$(wc -l <"$1")" -eq 1 ] || fail "$2: not one line: $(cat "$1")"; }

run 0 --add-to-autostart 5m --picture "my \$pictures/holiday 1.jpg"
one_line "$work/out" "--add-to-autostart"
[ -f "$entry" ] || fail "no entry at $entry"
desktop-file-validate "$entry" || fail "desktop-file-validate: $(cat "$entry")"
grep -qx "Exec=$program --on-idle 5m --picture \"$work/my \\\\\\\\\$pictures/holiday 1.jpg\"" "$entry" ||
  fail "Exec line: $(grep Exec "$entry")"
# What a desktop runs from it: the Exec line taken apart as the Desktop Entry format says (the
# string's escapes, then quoted arguments, in which a backslash escapes " ` $ and itself).
python3 - "$entry" "$program" "$work/my \$pictures/holiday 1.jpg" <<'PY' || fail "the Exec line does not give back the arguments"
import sys
line = next(l for l in open(sys.argv[1]) if l.startswith('Exec='))[5:].rstrip('\n')
value = line.replace('\\\\', '\\')
words, word, quoted, i = [], None, False, 0
while i < len(value):
    c = value[i]
    if quoted and c == '\\' and value[i + 1] in '"`$\\':
        word, i = word + value[i + 1], i + 2
        continue
    if c == '"':
        quoted, word = not quoted, word or ''
    elif c == ' ' and not quoted:
        if word is not None: words.append(word)
        word = None
    else:
        word = (word or '') + c
    i += 1
words.append(word)
assert words == [sys.argv[2], '--on-idle', '5m', '--picture', sys.argv[3]], words
PY

# Replaced: one entry, the new time, no picture.
run 0 --add-to-autostart 300
desktop-file-validate "$entry" || fail "desktop-file-validate after replacing: $(cat "$entry")"
grep -qx "Exec=$program --on-idle 300" "$entry" || fail "not replaced: $(grep Exec "$entry")"
[ "$(ls -A "$HOME/.config/autostart")" = vorlendaze.desktop ] || fail "other files: $(ls -A "$HOME/.config/autostart")"

# XDG_CONFIG_HOME wins over HOME.
XDG_CONFIG_HOME=$work/conf run 0 --add-to-autostart 1h
[ -f "$work/conf/autostart/vorlendaze.desktop" ] || fail "XDG_CONFIG_HOME not used"

run 0 --remove-from-autostart
one_line "$work/out" "--remove-from-autostart"
[ ! -e "$entry" ] || fail "the entry is still there"
run 0 --remove-from-autostart  # none there: done too

# A folder that cannot be made (a file in its place): one line, status 1, nothing written.
mkdir -p "$work/blocked"
: >"$work/blocked/autostart"
XDG_CONFIG_HOME=$work/blocked run 1 --add-to-autostart 5m
one_line "$work/err" "unwritable folder"
grep -q 'cannot write' "$work/err" || fail "unwritable folder: $(cat "$work/err")"

# Bad idle times and forms: one line, status 2, nothing written, no watcher started.
for arguments in "--on-idle 0" "--on-idle 5x" "--on-idle -3" "--on-idle" "--add-to-autostart 1.5m" "--on-idle 25h" \
                 "--on-idle 5m --root"; do
  # shellcheck disable=SC2086
  run 2 $arguments
  one_line "$work/err" "$arguments"
done
[ ! -e "$entry" ] || fail "a bad idle time wrote an entry"
echo "autostart: ok"
