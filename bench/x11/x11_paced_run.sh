#!/usr/bin/env bash
# The saver itself in show mode on an Xvfb (the Present extension, a simulated 60 Hz refresh),
# with the bundled picture and with a full-screen photo-like one of the display's size (or the
# given picture): passes per second and the intervals between shown passes, counted from
# outside (x11_frame_counter), the CPU time per second of running of the saver and of the
# X server, and the saver's memory (resident at the end, and its peak).
#   bench/x11/x11_paced_run.sh [BUILD_DIR] [SECONDS] [WIDTHxHEIGHT] [PICTURE]
# PICTURE is a file, or "grainy" for the grainy photo of the display's size (the photo-like one
# when none is given); e.g. bench/x11/x11_paced_run.sh build 10 3840x2160 grainy.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-10}
size=${3:-1920x1080}
picture=${4:-}
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "x11_paced_run.sh: size \"$size\" is not WIDTHxHEIGHT" >&2; exit 2; }
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
source "$here/../../tests/x11/x11_desktop.sh"

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# run NAME FOLDER [ARGUMENT...]: the saver from FOLDER (with its Screensaver.bmp, unless the
# arguments name another picture) for $seconds, measured.
run() {
  local name=$1 folder=$2
  shift 2
  desktop_start -screen 0 "${size}x24"
  local xvfb=${desktop_pids[-1]}
  xdotool mousemove $((width / 2)) $((height / 2))
  "$folder/vorlendaze" "$@" >"$desktop_dir/saver.out" 2>&1 &
  local saver=$!
  local window=""
  has_window() { window=$(xdotool search --onlyvisible --name '^Form6$' 2>/dev/null | head -n1); [ -n "$window" ]; }
  wait_until 20 has_window || fail "$name: no saver window"
  sleep 2  # past the start-up and the first cycle's first passes
  local saver_before xvfb_before
  saver_before=$(cpu_ticks "$saver")
  xvfb_before=$(cpu_ticks "$xvfb")
  local counted
  counted=$("$build/bin/x11_frame_counter" "$window" "$seconds")
  local saver_cpu=$(($(cpu_ticks "$saver") - saver_before)) xvfb_cpu=$(($(cpu_ticks "$xvfb") - xvfb_before))
  local rss_kib peak_kib
  rss_kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$saver/status")
  peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$saver/status")
  kill "$saver"
  wait "$saver" 2>/dev/null || true
  desktop_stop
  read -r _ frames _ elapsed < <(echo "$counted" | head -n1)
  read -r _ _ median _ p99 _ max < <(echo "$counted" | grep "^interval_ms")
  python3 - "$name" "$frames" "$elapsed" "$median" "$p99" "$max" "$saver_cpu" "$xvfb_cpu" "$ticks" "$rss_kib" "$peak_kib" <<'PY'
import sys
name, frames, elapsed, median, p99, peak, saver, xvfb, ticks, rss, rss_peak = sys.argv[1:]
elapsed = float(elapsed)
rate = int(frames) / elapsed
share = lambda t: 100.0 * int(t) / int(ticks) / elapsed
print(f"{name:34s} {rate:6.1f} passes/s  interval median {float(median):5.1f} ms  p99 {float(p99):5.1f} ms  "
      f"max {float(peak):5.1f} ms  CPU saver {share(saver):5.1f} %  X server {share(xvfb):5.1f} %  "
      f"memory {int(rss) / 1024:5.1f} MiB, peak {int(rss_peak) / 1024:5.1f} MiB")
PY
}

pictures=$(mktemp -d "${TMPDIR:-/tmp}/vorlendaze-paced.XXXXXX")
trap 'rm -rf "$pictures"' RETURN
mkdir -p "$pictures/bundled" "$pictures/photo"
cp "$build/bin/vorlendaze" "$build/bin/Screensaver.bmp" "$pictures/bundled/"
cp "$build/bin/vorlendaze" "$pictures/photo/"
photo_arguments=()
if [ "$picture" = grainy ]; then
  "$build/bin/vorlendaze_bench_picture" grainy "$pictures/photo/Screensaver.bmp" "$size"
  photo_name="full-screen grainy photo"
elif [ -n "$picture" ]; then
  photo_arguments=(--picture "$(realpath "$picture")")
  photo_name="$(basename "$picture")"
else
  "$build/bin/vorlendaze_bench_picture" photo-like "$pictures/photo/Screensaver.bmp" "$size"
  photo_name="full-screen photo-like picture"
fi

echo "$width x $height Xvfb, Present, $seconds s each, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
run "bundled 800 x 600 picture" "$pictures/bundled"
run "$photo_name" "$pictures/photo" "${photo_arguments[@]}"
rm -rf "$pictures"
