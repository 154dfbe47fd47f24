# What the Wayland end-to-end scripts check of the saver, sourced after the desktop's script
# (which gives `capture FILE.ppm`, `pixels` and, from wayland_desktop.sh, the picture's place,
# pass states and `painted`) with $saver and $cycle_states set: the saver in the background,
# the states of its picture, and the frames it committed.
source "$(dirname "${BASH_SOURCE[0]}")/../support/saver_process.sh"
picture=$(dirname "$saver")/Screensaver.bmp
read -r picture_width picture_height < <(identify -format '%w %h\n' "$picture")

# start_saver [ENV=VALUE...]: runs the saver in the background, output in $desktop_dir/saver.*
start_saver() {
  env "$@" "$saver" >"$desktop_dir/saver.out" 2>"$desktop_dir/saver.err" &
  saver_pid=$!
}

# Every state the picture can show, into $states_dir (make_states); its place, pass states and
# whether the surface is up come from wayland_desktop.sh.
states_dir=$desktop_dir/states
make_states "$cycle_states" "$picture"
start_show_mode() {  # start_show_mode [ENV=VALUE...]
  start_saver "$@"
  wait_until 20 painted || { cat "$desktop_dir/saver.err" >&2; fail "show mode: no picture at ($left, $top)"; }
}

# commits LOG FROM TO: the frames (wl_surface commits with a buffer attached) the saver's
# WAYLAND_DEBUG log shows between FROM and TO seconds after its first (negative: before its last);
# with a fourth argument `callbacks`, the frame callbacks that came in that stretch instead.
commits() {
  python3 - "$@" <<'PY'
import re, sys
path, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
times, attached, callbacks = [], False, []
for line in open(path, errors='replace'):
    done = re.match(r'\[\s*([\d.]+)\]\s+wl_callback@\d+\.done\(', line)
    if done: callbacks.append(float(done.group(1)) / 1000)
    m = re.match(r'\[\s*([\d.]+)\]\s+->\s+wl_surface@\d+\.(attach|commit)\(', line)
    if not m: continue
    if m.group(2) == 'attach': attached = True
    elif attached:
        times.append(float(m.group(1)) / 1000); attached = False
t0 = (times[0] if start >= 0 else times[-1]) if times else 0
counted = callbacks if sys.argv[4:] == ['callbacks'] else times
print(sum(1 for t in counted if t0 + start <= t < t0 + end))
PY
}

# white_in SHOT X Y WIDTH HEIGHT: the part of SHOT at (X, Y) of that size is white in its
# corners and beside its centred picture (quick: before the pass state is looked for).
white_in() {
  local shot=$1 x=$2 y=$3 width=$4 height=$5
  place_picture "$width" "$height"
  is_white "$(pixels "$shot" "$x,$y" "$((x + width - 1)),$y" "$x,$((y + height - 1))" "$((x + width - 1)),$((y + height - 1))" \
    "$((x + left - 1)),$((y + top + 10))" "$((x + left + picture_width)),$((y + top + 10))" | sort -u)"
}
# state_in SHOT X Y WIDTH HEIGHT: the pass state that part shows exactly, its picture centred,
# white around; nothing otherwise (slow when none matches).
state_in() {
  white_in "$@" || return 1
  place_picture "$4" "$5"
  left=$(($2 + left)) top=$(($3 + top)) pass_state "$1"
}
# cpu_seconds PID: the processor time (user and system) the process has taken so far.
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{print ($14 + $15) / hz}' "/proc/$1/stat"; }
