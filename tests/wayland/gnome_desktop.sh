# A throw-away GNOME Shell for the GNOME tests, sourced by their scripts: headless (virtual
# monitors, software compositing), unsafe mode for its Eval and screenshot interfaces, with a
# session bus and a stand-in system bus of its own, as root in a runtime folder of its own. The
# shell starts in the Overview: gnome_start hides it and the first notification, leaving the
# desktop as a user sees it after logging in (the top bar, an empty workspace).

source "$(dirname "${BASH_SOURCE[0]}")/wayland_desktop.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/gnome_shell_start.sh"
gnome_run=$(mktemp -d /tmp/vorlendaze-gnome-run.XXXXXX)
chmod 0700 "$gnome_run"
mkdir -p "$gnome_run/home"
desktop_extra_dirs+=("$gnome_run")
export XDG_RUNTIME_DIR=$gnome_run HOME=$gnome_run/home DBUS_SESSION_BUS_ADDRESS=unix:path=$gnome_run/bus \
  DBUS_SYSTEM_BUS_ADDRESS=unix:path=$gnome_run/sysbus XDG_SESSION_TYPE=wayland NO_AT_BRIDGE=1 \
  GSETTINGS_BACKEND=memory
export WAYLAND_DISPLAY=wl-gnome

# gnome_eval JS: the shell's answer to JS ("true" / "false" / a value), or false if it failed.
gnome_eval() {
  local answer
  answer=$(gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval "$1" 2>/dev/null) || return 1
  [[ $answer == "(true, "* ]] || return 1
  answer=${answer#(true, \'}
  echo "${answer%\')}"
}
gnome_is() { [ "$(gnome_eval "$1")" = true ]; }

# gnome_start MONITOR...: the shell with virtual monitors of those sizes (1920x1080).
gnome_start() {
  local monitors=() size
  for size in "$@"; do monitors+=(--virtual-monitor "$size"); done
  rm -f "$gnome_run/bus" "$gnome_run/sysbus"  # a desktop started before in this test
  private_bus_start "$gnome_run/bus"
  private_bus_start "$gnome_run/sysbus"
  wait_until 5 test -S "$gnome_run/bus" -a -S "$gnome_run/sysbus" || fail "no session bus"
  started() { gnome_is '!Main.layoutManager._startingUp'; }
  gnome_shell_start "$desktop_dir/gnome-shell.log" "$WAYLAND_DISPLAY" started \
    --headless --wayland --no-x11 --wayland-display="$WAYLAND_DISPLAY" "${monitors[@]}" --unsafe-mode
  gnome_eval 'Main.overview.hide(); Main.messageTray.getSources().forEach(s => s.destroy()); true' >/dev/null
  hidden() { gnome_is '!Main.overview.visible && !Main.overview.animationInProgress'; }
  wait_until 10 hidden || fail "the Overview stays open"
}

# capture FILE.ppm: the whole stage as the shell's screenshot interface sees it, as a binary PPM.
capture() {
  local png=${1%.ppm}.png
  gdbus call --session -d org.gnome.Shell.Screenshot -o /org/gnome/Shell/Screenshot \
    -m org.gnome.Shell.Screenshot.Screenshot false false "$png" >/dev/null 2>&1 &&
    convert "$png" -depth 8 "$1"
}

# The top bar's colour where nothing is drawn on it (its left end, clear of the Activities label).
gnome_top_bar_point=3,3

# Input through the remote-desktop session: start_input, then press CODE and move_by DX DY.
start_input() {
  mkfifo "$desktop_dir/input.in"
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/gnome_input.py" <"$desktop_dir/input.in" >"$desktop_dir/input.out" 2>&1 &
  desktop_pids+=($!)
  exec 8>"$desktop_dir/input.in"
  wait_until 10 grep -q ready "$desktop_dir/input.out" || fail "no remote-desktop session: $(cat "$desktop_dir/input.out")"
  # The seat gains its keyboard with the first key: a Shift, before the saver starts.
  input key 42
}
input() {
  local before
  before=$(grep -c ok "$desktop_dir/input.out" || true)
  echo "$*" >&8
  wait_until 5 eval '[ "$(grep -c ok "$desktop_dir/input.out")" -gt '"$before"' ]' || fail "input '$*' not taken"
}
press() { input key "$1"; }
move_by() { input rel "$1" "$2"; }
# point_at X Y: the pointer to that place of the stage (a virtual absolute pointer of the shell's own).
point_at() {
  gnome_eval "const C = imports.gi.Clutter; if (!global._vorlendazePointer) global._vorlendazePointer =
    C.get_default_backend().get_default_seat().create_virtual_device(C.InputDeviceType.POINTER_DEVICE);
    global._vorlendazePointer.notify_absolute_motion(global.get_current_time() * 1000, $1, $2); true" >/dev/null ||
    fail "the pointer did not move"
}

# gnome_power_save MODE: every monitor switched off (3) or on again (0), as GNOME's power
# settings do when the screens blank (org.gnome.Mutter.DisplayConfig's PowerSaveMode).
gnome_power_save() {
  gdbus call --session -d org.gnome.Mutter.DisplayConfig -o /org/gnome/Mutter/DisplayConfig \
    -m org.freedesktop.DBus.Properties.Set org.gnome.Mutter.DisplayConfig PowerSaveMode "<$1>" >/dev/null ||
    fail "GNOME's PowerSaveMode not set to $1"
}
