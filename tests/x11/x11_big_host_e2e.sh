#!/usr/bin/env bash
# A host's window far larger than the screen (16000 × 16000: a host grown with --window-id, or
# one given to /p): the saver holds memory for the part that can be on screen only, a
# termination signal ends it at once with status 0, and the screen shows exactly what the
# window holds there: the picture where it reaches the screen, white around it.
#   x11_big_host_e2e.sh SAVER PREVIEW_HOST [MOST_MIB]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x11_desktop.sh"
source "$here/../support/saver_process.sh"
saver=$1 preview_host=$2 most_mib=${3:-200}
picture=$(dirname "$saver")/Screensaver.bmp
read -r picture_width picture_height < <(identify -format '%w %h\n' "$picture")
ending_within_s=1

desktop_start -screen 0 1280x800x24  # no window manager: hosts stay where and as large as made

start_saver() {
  "$saver" "$@" >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
  saver_pid=$!
}
start_host() {  # start_host WIDTH HEIGHT: at the screen's top left; its id in $host
  rm -f "$desktop_dir/host.out"
  "$preview_host" "$1" "$2" 0 0 >"$desktop_dir/host.out" &
  desktop_pids+=($!)
  wait_until 10 test -s "$desktop_dir/host.out" || fail "the host did not start"
  host=$(cat "$desktop_dir/host.out")
}
our_size() { xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'; }
# The saver's memory at its peak and its shared memory now, in MiB.
memory_mib() {
  python3 - "$saver_pid" <<'PY'
import sys
pid = sys.argv[1]
peak = next(int(line.split()[1]) for line in open(f'/proc/{pid}/status') if line.startswith('VmHWM:')) * 1024
shared = sum(int(f[3]) for f in (line.split() for line in list(open('/proc/sysvipc/shm'))[1:]) if f[4] == pid)
print(round(peak / 2**20), round(shared / 2**20))
PY
}
check_memory() {
  local peak shared
  read -r peak shared < <(memory_mib)
  echo "$1: peak resident $peak MiB, shared memory $shared MiB"
  ((peak + shared < most_mib)) || fail "$1: $peak MiB resident at the peak and $shared MiB shared"
}
# Raw 8-bit RGB of the whole screen, and the colours at points of it.
screenshot() { import -window root -depth 8 "rgb:$desktop_dir/screen.rgb"; }
# expect_screen WHAT PICTURE.rgb W H LEFT TOP MODE: the screen shows the W × H picture with its
# top left at (LEFT, TOP) in screen coordinates, as far as it reaches onto the screen, and white
# everywhere else; MODE exact: the picture's own pixels, hue: pixels of the same largest and
# smallest channel (the hue cycle turns only the hue).
expect_screen() {
  python3 - "$desktop_dir/screen.rgb" "$@" <<'PY'
import sys
screen_file, what, picture_file, w, h, left, top, mode = sys.argv[1], sys.argv[2], sys.argv[3], *map(int, sys.argv[4:8]), sys.argv[8]
W, H = 1280, 800
screen, picture = open(screen_file, 'rb').read(), open(picture_file, 'rb').read()
same = (lambda a, b: a == b) if mode == 'exact' else (lambda a, b: (min(a), max(a)) == (min(b), max(b)))
wrong = 0
for y in range(H):
    for x in range(W):
        s = screen[(y * W + x) * 3:(y * W + x) * 3 + 3]
        px, py = x - left, y - top
        if 0 <= px < w and 0 <= py < h:
            ok = same(s, picture[(py * w + px) * 3:(py * w + px) * 3 + 3])
        else:
            ok = s == b'\xff\xff\xff'
        if not ok:
            if wrong < 5: print(f'{what}: ({x}, {y}) is {tuple(s)}', file=sys.stderr)
            wrong += 1
if wrong: sys.exit(f'FAIL: {what}: {wrong} pixels on screen not as the window holds them')
PY
}
# The saver ends within the bound after SIGTERM, with status 0, as measured from here.
expect_quick_end() {
  local started=$EPOCHREALTIME
  kill -TERM "$saver_pid"
  wait_until 10 eval '! saver_running' || fail "$1: the saver still runs 10 s after SIGTERM"
  local took
  took=$(python3 -c "print(round($EPOCHREALTIME - $started, 3))")
  saver_status=0
  wait "$saver_pid" || saver_status=$?
  echo "$1: ended $took s after SIGTERM, status $saver_status"
  [ "$saver_status" -eq 0 ] || fail "$1: exit status $saver_status after SIGTERM"
  python3 -c "import sys; sys.exit($took > $ending_within_s)" || fail "$1: $took s from SIGTERM to its end"
}
convert "$picture" -depth 8 "rgb:$desktop_dir/picture.rgb"
centred() { python3 -c "print(round($1 / 2 - $2 / 2))"; }

# --window-id: the host grows under the saver, which follows its size.
start_host 400 300
start_saver --window-id "$host"
window=""
embedded() { window=$(xwininfo -children -id "$host" | awk '/"Form6"/ {print $1; exit}'); [ -n "$window" ]; }
wait_until 15 embedded || fail "--window-id: no window inside the host"
for size in 2000x1200 16000x16000; do
  xdotool windowsize "$host" "${size%x*}" "${size#*x}"
  wait_until 15 eval '[ "$(our_size)" = "$size" ]' || fail "--window-id: the window stays $(our_size), not $size"
  sleep 1  # passes at the new size
  check_memory "--window-id, $size"
  screenshot
  expect_screen "--window-id, $size" "$desktop_dir/picture.rgb" "$picture_width" "$picture_height" \
    "$(centred "${size%x*}" "$picture_width")" "$(centred "${size#*x}" "$picture_height")" hue || exit 1
done
expect_quick_end "--window-id, 16000x16000"

# /p: a preview of the host's size from the start, the built-in picture at its top left (its
# control's 233 × 169): as it shows in a host of the screen's size, and white beyond.
crop() {  # crop W H OUT.rgb: the screen's top left W × H
  python3 - "$desktop_dir/screen.rgb" "$@" <<'PY'
import sys
screen, w, h, out = open(sys.argv[1], 'rb').read(), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
open(out, 'wb').write(b''.join(screen[y * 1280 * 3:(y * 1280 + w) * 3] for y in range(h)))
PY
}
for size in 1280x800 16000x16000; do
  start_host "${size%x*}" "${size#*x}"
  start_saver /p "$host"
  wait_until 15 embedded || fail "/p, $size: no window inside the host"
  if [ "$size" = 1280x800 ]; then
    # The preview's picture, once drawn (the host's window is black until then) and the same in
    # two looks in a row (a look may catch the window white before its first frame).
    drawn() {
      screenshot && crop 233 169 "$desktop_dir/preview.rgb" || return 1
      local previous=$desktop_dir/preview.previous.rgb
      if python3 -c "import sys; sys.exit(open(sys.argv[1], 'rb').read().count(b'\0\0\0') > 0)" "$desktop_dir/preview.rgb" &&
         cmp -s "$desktop_dir/preview.rgb" "$previous"; then
        return 0
      fi
      cp "$desktop_dir/preview.rgb" "$previous"
      return 1
    }
    wait_until 15 drawn || fail "/p, $size: no picture"
  else
    shown() { screenshot && expect_screen "/p, $size" "$desktop_dir/preview.rgb" 233 169 0 0 exact 2>/dev/null; }
    wait_until 15 shown || { screenshot; expect_screen "/p, $size" "$desktop_dir/preview.rgb" 233 169 0 0 exact; exit 1; }
  fi
  check_memory "/p, $size"
  expect_quick_end "/p, $size"
done
echo "PASS: big hosts"
