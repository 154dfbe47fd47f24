#!/usr/bin/env bash
# The saver itself in show mode on a headless desktop at 60 Hz (1920 × 1080 unless told): sway
# (pixman renderer), GNOME Shell or KWin (software compositing; tests/wayland/*_desktop.sh),
# with the bundled picture and with a full-screen photo-like one of the output's size (or the
# grainy photo): passes per second and the intervals between frame callbacks (as the saver's
# WAYLAND_DEBUG log times their arrival), the CPU time per second of running of the saver and
# of the compositor, and the saver's memory (resident at the end, and its peak).
#   bench/wayland/wayland_paced_run.sh [BUILD_DIR] [SECONDS] [sway|gnome|kde] [WIDTHxHEIGHT] [grainy]
# e.g. bench/wayland/wayland_paced_run.sh build 10 sway 3840x2160 grainy.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
seconds=${2:-10}
desktop=${3:-sway}
size=${4:-1920x1080}
picture=${5:-}
[[ $size =~ ^([0-9]+)x([0-9]+)$ ]] || { echo "wayland_paced_run.sh: size \"$size\" is not WIDTHxHEIGHT" >&2; exit 2; }
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
case $desktop in
  sway) source "$here/../../tests/wayland/wayland_desktop.sh"; desktop_start() { sway_start "${size}@60Hz"; } ;;
  gnome) source "$here/../../tests/wayland/gnome_desktop.sh"; desktop_start() { gnome_start "$size"; } ;;
  kde) source "$here/../../tests/wayland/kde_desktop.sh"; desktop_start() { kde_start "$width" "$height"; } ;;
  *) echo "no desktop $desktop" >&2; exit 2 ;;
esac

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# run NAME FOLDER: the saver from FOLDER (with its Screensaver.bmp) for $seconds, measured.
run() {
  local name=$1 folder=$2 log=$desktop_dir/run.log
  desktop_start
  WAYLAND_DEBUG=1 "$folder/vorlendaze" 2>"$log" &
  local saver=$!
  sleep 2  # past the first paint
  local saver_before sway_before start
  saver_before=$(cpu_ticks "$saver")
  sway_before=$(cpu_ticks "$compositor_pid")
  start=$(date +%s.%N)
  sleep "$seconds"
  local saver_cpu=$(($(cpu_ticks "$saver") - saver_before)) sway_cpu=$(($(cpu_ticks "$compositor_pid") - sway_before))
  local end rss_kib peak_kib
  end=$(date +%s.%N)
  rss_kib=$(awk '/^VmRSS:/ {print $2}' "/proc/$saver/status")
  peak_kib=$(awk '/^VmHWM:/ {print $2}' "/proc/$saver/status")
  kill "$saver"
  wait "$saver" 2>/dev/null || true
  desktop_stop
  python3 - "$name" "$log" "$start" "$end" "$saver_cpu" "$sway_cpu" "$ticks" "$rss_kib" "$peak_kib" <<'PY'
import re, statistics, sys
name, log, start, end, saver, sway, ticks, rss, rss_peak = sys.argv[1:]
elapsed = float(end) - float(start)
done = [float(m.group(1)) for m in (re.match(r'\[\s*([\d.]+)\]\s+wl_callback@\d+\.done\(', l) for l in open(log, errors='replace')) if m]
# The measured stretch: the last `elapsed` seconds of the log, which ends when the saver did.
done = [t for t in done if t >= done[-1] - elapsed * 1000]
gaps = sorted(b - a for a, b in zip(done, done[1:]))
rate = len(gaps) / ((done[-1] - done[0]) / 1000)
share = lambda t: 100.0 * int(t) / int(ticks) / elapsed
print(f"{name:34s} {rate:6.1f} passes/s  interval median {statistics.median(gaps):5.1f} ms  "
      f"p99 {gaps[int(len(gaps) * 0.99)]:5.1f} ms  max {gaps[-1]:5.1f} ms  CPU saver {share(saver):5.1f} %  "
      f"compositor {share(sway):5.1f} %  memory {int(rss) / 1024:5.1f} MiB, peak {int(rss_peak) / 1024:5.1f} MiB")
PY
}

pictures=$(mktemp -d "${TMPDIR:-/tmp}/vorlendaze-paced.XXXXXX")
mkdir -p "$pictures/bundled" "$pictures/photo"
cp "$build/bin/vorlendaze" "$build/bin/Screensaver.bmp" "$pictures/bundled/"
cp "$build/bin/vorlendaze" "$pictures/photo/"
if [ "$picture" = grainy ]; then
  "$build/bin/vorlendaze_bench_picture" grainy "$pictures/photo/Screensaver.bmp" "$size"
  photo_name="full-screen grainy photo"
else
  "$build/bin/vorlendaze_bench_picture" photo-like "$pictures/photo/Screensaver.bmp" "$size"
  photo_name="full-screen photo-like picture"
fi

echo "$width x $height headless $desktop, 60 Hz, $seconds s each, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
run "bundled 800 x 600 picture" "$pictures/bundled"
run "$photo_name" "$pictures/photo"
rm -rf "$pictures"
