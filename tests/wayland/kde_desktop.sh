# A throw-away KWin for the KDE tests, sourced by their scripts: KWin's Wayland session on an
# Xvfb of its own whose one window is KWin's output (its X11 windowed backend, software
# compositing), with a session bus, as root. Screenshots are of that window (import), keys and
# the pointer go into it with xdotool, outputs change with kscreen-doctor or by resizing it.
# Debian's kwin_wayland carries a file capability this machine may not grant: a copy without it
# runs, under the same name (its built-in Qt platform checks it).

source "$(dirname "${BASH_SOURCE[0]}")/wayland_desktop.sh"
kde_run=$(mktemp -d /tmp/vorlendaze-kde-run.XXXXXX)
chmod 0700 "$kde_run"
mkdir -p "$kde_run/home" "$kde_run/bin"
desktop_extra_dirs+=("$kde_run")
export XDG_RUNTIME_DIR=$kde_run HOME=$kde_run/home DBUS_SESSION_BUS_ADDRESS=unix:path=$kde_run/bus \
  KWIN_COMPOSE=Q KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 NO_AT_BRIDGE=1
export WAYLAND_DISPLAY=wl-kde

# kde_start WIDTH HEIGHT [COUNT]: KWin with one output (or COUNT side by side) of that size;
# $kde_window is the first output's window, $kde_windows all of them, left to right.
kde_start() {
  local count=${3:-1}
  local fifo=$desktop_dir/displayfd number
  rm -f "$fifo" "$kde_run/bus"  # a desktop started before in this test
  mkfifo "$fifo"
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "$(($1 * count))x${2}x24" 3>"$fifo" >"$desktop_dir/xvfb.log" 2>&1 &
  desktop_pids+=($!)
  read -r -t 20 number <"$fifo" || { cat "$desktop_dir/xvfb.log" >&2; fail "Xvfb did not start"; }
  kde_x11=:$number
  private_bus_start "$kde_run/bus"
  cp /usr/bin/kwin_wayland "$kde_run/bin/kwin_wayland"
  env -u DISPLAY "$kde_run/bin/kwin_wayland" --x11-display "$kde_x11" --no-lockscreen --no-global-shortcuts \
    --no-kactivities --width "$1" --height "$2" --output-count "$count" --socket "$WAYLAND_DISPLAY" \
    >"$desktop_dir/kwin.log" 2>&1 &
  compositor_pid=$!
  desktop_pids+=($compositor_pid)
  kde_output_window() {
    mapfile -t kde_windows < <(DISPLAY=$kde_x11 xwininfo -root -children 2>/dev/null | awk '/"KDE Wayland Compositor/ {print $1}' | sort)
    kde_window=${kde_windows[0]:-}
    [ "${#kde_windows[@]}" -eq "$count" ]
  }
  wait_until 20 eval '[ -S "$kde_run/$WAYLAND_DISPLAY" ] && kde_output_window' ||
    { tail -n 30 "$desktop_dir/kwin.log" >&2; fail "KWin did not start"; }
  local i
  for i in "${!kde_windows[@]}"; do DISPLAY=$kde_x11 xdotool windowmove "${kde_windows[i]}" $((i * $1)) 0; done
}

# capture FILE.ppm [WINDOW]: KWin's (first) output as its window on the Xvfb shows it.
capture() { import -display "$kde_x11" -window "${2:-$kde_window}" -depth 8 "ppm:$1" 2>/dev/null; }

# Input into the output's window: press KEY (an X keysym name), point_at X Y.
press() { DISPLAY=$kde_x11 xdotool key "$1"; }
point_at() { DISPLAY=$kde_x11 xdotool mousemove --window "$kde_window" "$1" "$2"; }
# kde_output_mode WIDTH HEIGHT: the output's mode follows its window's size.
kde_output_mode() { DISPLAY=$kde_x11 xdotool windowsize "$kde_window" "$1" "$2"; }
# kscreen-doctor with its backend in process: the bus starts no services.
kde_doctor() { QT_QPA_PLATFORM=wayland KSCREEN_BACKEND_INPROCESS=1 kscreen-doctor "$@" >"$desktop_dir/kscreen.log" 2>&1; }
kde_output_scale() { kde_doctor "output.1.scale.$1"; }
