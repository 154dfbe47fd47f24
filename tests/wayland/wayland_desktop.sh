# A throw-away Wayland desktop for the Wayland tests, sourced by their scripts: headless sway
# (wlroots' pixman renderer, no input devices, no Xwayland) or headless Weston, each as the
# unprivileged user nobody (sway refuses root) with a runtime folder of its own; our clients,
# root, use its socket. Everything started here is stopped on exit.

desktop_dir_prefix=wayland source "$(dirname "${BASH_SOURCE[0]}")/../support/desktop.sh"
# The compositor's own folder: its socket, its configuration; nobody's, mode 0700.
runtime_dir=$(mktemp -d /tmp/vorlendaze-wayland-run.XXXXXX)
chown nobody:nogroup "$runtime_dir"
chmod 0700 "$runtime_dir"
desktop_extra_dirs+=("$runtime_dir")
# Run as nobody through exec, so that $! names the compositor itself (not a subshell).
nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

# Only the compositor started here, never the session's own, nor an X server.
unset WAYLAND_DISPLAY WAYLAND_SOCKET DISPLAY SWAYSOCK
export XDG_RUNTIME_DIR=$runtime_dir

socket_up() { [ -S "$runtime_dir/$1" ]; }

# sway_start MODE [SCALE]: headless sway with one output, HEADLESS-1, at MODE (1920x1080@60Hz).
sway_start() {
  local config=$runtime_dir/sway.conf
  printf 'xwayland disable\noutput HEADLESS-1 mode %s scale %s\n' "$1" "${2:-1}" >"$config"
  chown nobody:nogroup "$config"
  "${nobody[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime_dir" XDG_RUNTIME_DIR="$runtime_dir" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$config" >"$desktop_dir/sway.log" 2>&1 &
  compositor_pid=$!
  desktop_pids+=($compositor_pid)
  find_socket() { WAYLAND_DISPLAY=$(cd "$runtime_dir" && ls wayland-[0-9]* 2>/dev/null | grep -v lock | head -n1); [ -n "$WAYLAND_DISPLAY" ]; }
  wait_until 15 find_socket || { cat "$desktop_dir/sway.log" >&2; fail "sway did not start"; }
  export WAYLAND_DISPLAY
  SWAYSOCK=$(ls "$runtime_dir"/sway-ipc.*.sock)
  export SWAYSOCK
  wait_until 10 swaymsg -t get_outputs >/dev/null 2>&1 || fail "sway does not answer"
}

# weston_start WIDTH HEIGHT: headless Weston (its desktop shell and panel, no layer-shell, no seat).
weston_start() {
  "${nobody[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime_dir" XDG_RUNTIME_DIR="$runtime_dir" \
    weston --backend=headless-backend.so --use-pixman --width="$1" --height="$2" --socket=wayland-weston \
    --idle-time=0 >"$desktop_dir/weston.log" 2>&1 &
  compositor_pid=$!
  desktop_pids+=($compositor_pid)
  wait_until 15 socket_up wayland-weston || { cat "$desktop_dir/weston.log" >&2; fail "weston did not start"; }
  export WAYLAND_DISPLAY=wayland-weston
}

# A panel on the top layer: waybar, 30 pixels high, in a colour of its own (0x204080).
panel_colour="32 64 128"
waybar_start() {
  cat >"$desktop_dir/waybar.json" <<'JSON'
{"layer": "top", "position": "top", "height": 30, "modules-left": ["clock"]}
JSON
  printf '* { font-size: 12px; } window#waybar { background: #204080; color: #ffffff; }\n' >"$desktop_dir/waybar.css"
  HOME=$desktop_dir waybar -c "$desktop_dir/waybar.json" -s "$desktop_dir/waybar.css" >"$desktop_dir/waybar.log" 2>&1 &
  desktop_pids+=($!)
  panel_up() { capture "$desktop_dir/panel.ppm" && [ "$(pixels "$desktop_dir/panel.ppm" 3,3)" = "$panel_colour" ]; }
  wait_until 20 panel_up || { cat "$desktop_dir/waybar.log" >&2; fail "waybar's panel did not appear"; }
}

# capture FILE: the output as grim sees it, cursor included, as a binary PPM.
capture() { grim -c -t ppm "$1" 2>/dev/null; }

# pixels FILE.ppm X,Y...: one "r g b" line per point.
pixels() {
  python3 - "$@" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
magic, size, depth, body = data.split(b'\n', 3)
width = int(size.split()[0])
for point in sys.argv[2:]:
    x, y = map(int, point.split(','))
    print(*body[(y * width + x) * 3:(y * width + x) * 3 + 3])
PY
}
is_white() { [ "$1" = "255 255 255" ]; }

# The saver on the output: the picture's place ($left, $top for a $picture_width ×
# $picture_height picture), its pass states, whether it is up; keys.
# The picture's place on a WIDTH × HEIGHT output: Round(half the output − half the picture).
place_picture() {
  left=$(python3 -c "print(round($1 / 2 - $picture_width / 2))")
  top=$(python3 -c "print(round($2 / 2 - $picture_height / 2))")
}
# make_states CYCLE_STATES PICTURE: every state the picture can show (as read, and after 1..71
# passes), as raw RGB (x11_cycle_states), into $states_dir.
make_states() {
  mkdir -p "$states_dir"
  "$1" "$2" "$states_dir"
}
# pass_state FILE.ppm: the state (0..71) the picture at ($left, $top) shows exactly, or nothing (a
# pixel differs from every state: a cursor drawn, a scaled or misplaced picture).
pass_state() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/../support/cycle_state.py" ppm "$1" "$states_dir" "$left" "$top" "$picture_width" "$picture_height"
}
# The saver's surface is up: white in the corner (over the desktop's background or panel) and a
# colour in the picture.
painted() {
  capture "$desktop_dir/shot.ppm" || return 1
  local corner inside
  { read -r corner; read -r inside; } < <(pixels "$desktop_dir/shot.ppm" 3,3 "$((left + 5)),$((top + 5))")
  is_white "$corner" && ! is_white "$inside"
}
# press KEY: wtype's keyboard joins the seat for it; the pause lets the saver take the keyboard
# the seat gains before the key goes down.
press() { wtype -s 300 -k "$1"; }

