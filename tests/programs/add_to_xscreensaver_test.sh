#!/usr/bin/env bash
# `vorlendaze --add-to-xscreensaver` as users run it, the program itself on a real file system:
# what it refuses (a picture that is not there, a ~/.xscreensaver that is a folder, a full disk,
# a file-size limit), each with one line on stderr, status 1 and nothing left behind; and eight
# runs at once, round after round, leaving the file as one run does and the backup the original.
#   add_to_xscreensaver_test.sh VORLENDAZE
set -euo pipefail
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlendaze-add.XXXXXX")
mounted=""
trap 'status=$?; [ -z "$mounted" ] || umount "$mounted"; rm -rf "$work"; exit $status' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export HOME=$work/home
mkdir "$HOME"
touch "$work/garden.jpg"
saved=$'timeout:\t0:05:00\nprograms:\t\\\n\t\tmaze --root \\n\\\n-\t\t"Qix (solid)" qix -root -solid \\n\n'
listing() { (cd "$1" && find . -mindepth 1 | sort); }

# refused WHY COMMAND...: status 1, one line on stderr saying WHY, nothing on stdout, and the
# home folder as it was.
refused() {
  local why=$1
  shift
  local before status=0
  before=$(listing "$HOME"; cat "$HOME/.xscreensaver" 2>/dev/null || true)
  "$@" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 1 ] || fail "$* ended with status $status, not 1"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$* said: $(cat "$work/err")"
  grep -q -- "$why" "$work/err" || fail "$* said: $(cat "$work/err"), not '$why'"
  [ ! -s "$work/out" ] || fail "$* printed: $(cat "$work/out")"
  [ "$before" = "$(listing "$HOME"; cat "$HOME/.xscreensaver" 2>/dev/null || true)" ] ||
    fail "$* changed the home folder: $(listing "$HOME")"
}

printf '%s' "$saved" >"$HOME/.xscreensaver"
refused "no picture $work/gone.jpg (No such file or directory)" "$program" --add-to-xscreensaver --picture "$work/gone.jpg"
refused "is a folder" "$program" --add-to-xscreensaver --picture "$work"
rm "$HOME/.xscreensaver"
mkdir "$HOME/.xscreensaver"
refused "$HOME/.xscreensaver is a folder" "$program" --add-to-xscreensaver --picture "$work/garden.jpg"
rmdir "$HOME/.xscreensaver"

# A file-size limit the new file does not fit under (the settings are 60 kB).
{
  printf 'programs:\t\\\n'
  for i in $(seq 3000); do printf '\t\tmaze --root -seed %d \\n\\\n' "$i"; done
  printf '\t\tqix -root \\n\n'
} >"$HOME/.xscreensaver"
refused "File too large" bash -c 'ulimit -f 40; exec "$0" --add-to-xscreensaver --picture "$1"' "$program" "$work/garden.jpg"

# A full disk: a small file system of its own, filled but for a few pages (as root only).
if [ "$(id -u)" = 0 ] && mkdir "$work/small" && mount -t tmpfs -o size=256k tmpfs "$work/small" 2>/dev/null; then
  mounted=$work/small
  cp "$HOME/.xscreensaver" "$work/small/.xscreensaver"
  dd if=/dev/zero of="$work/small/filler" bs=4096 2>/dev/null || true
  rm "$work/small/filler"
  dd if=/dev/zero of="$work/small/filler" bs=4096 count=$(( $(stat -f -c %a "$work/small") - 4 )) 2>/dev/null
  HOME=$work/small refused "No space left on device" "$program" --add-to-xscreensaver --picture "$work/garden.jpg"
  umount "$work/small"
  mounted=""
  echo "a full disk: refused, nothing changed"
else
  echo "no small file system of its own (not root): the full disk is left to the file-size limit"
fi

# Eight runs at once, round after round.
printf '%s' "$saved" >"$work/original"
cp "$work/original" "$HOME/.xscreensaver"
"$program" --add-to-xscreensaver --picture "$work/garden.jpg" >/dev/null
cp "$HOME/.xscreensaver" "$work/expected"
for round in $(seq 20); do
  cp "$work/original" "$HOME/.xscreensaver"
  rm -f "$HOME/.xscreensaver.vorlendaze.bak"
  pids=()
  for i in $(seq 8); do
    "$program" --add-to-xscreensaver --picture "$work/garden.jpg" >"$work/run$i" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || fail "round $round: a run failed: $(cat "$work"/run*)"; done
  cmp -s "$HOME/.xscreensaver" "$work/expected" || fail "round $round: $(diff "$work/expected" "$HOME/.xscreensaver")"
  cmp -s "$HOME/.xscreensaver.vorlendaze.bak" "$work/original" || fail "round $round: the backup is not the original"
  [ "$(listing "$HOME")" = $'./.xscreensaver\n./.xscreensaver.vorlendaze.bak' ] || fail "round $round left $(listing "$HOME")"
  [ "$(grep -c 'is now number 3' "$work"/run* | awk -F: '{s += $2} END {print s}')" = 1 ] || fail "round $round: $(cat "$work"/run*)"
done
echo "PASS: refusals in one line leaving everything as it was; 8 runs at once x 20 rounds as one run"
