# A throw-away X desktop for the X11 tests, sourced by their scripts: Xvfb on a display number
# of its own (the server picks a free one, so tests can run in parallel), optionally openbox
# and tint2 as the window manager and panel. Everything started here is stopped on exit.

desktop_dir_prefix=x11 source "$(dirname "${BASH_SOURCE[0]}")/../support/desktop.sh"

# cycle_state_on_screen SCREEN.rgb STATES_DIR LEFT TOP W H SCREEN_W SCREEN_H: the hue cycle's
# state (0..71, as x11_cycle_states writes them into STATES_DIR) that the raw 8-bit RGB
# screenshot shows with the picture at (LEFT, TOP) and white everywhere else; "none" for anything
# else. A picture larger than the screen is compared where it is seen. A screenshot taken while a
# frame reaches the screen may be torn between two states that follow each other: when every row
# is exact in one of them, the earlier one is given.
cycle_state_on_screen() {
  python3 "$(dirname "${BASH_SOURCE[0]}")/../support/cycle_state.py" screen "$@"
}

# three_states: takes a screenshot (the caller's `screenshot FILE.rgb`), adds the state the
# caller's `shown_state FILE.rgb` finds in it to $seen when it is new; true once $seen holds
# three different states. For wait_until, with seen=() first.
three_states() {
  screenshot "$desktop_dir/now.rgb"
  local state
  state=$(shown_state "$desktop_dir/now.rgb")
  if [ "$state" != none ] && [[ " ${seen[*]} " != *" $state "* ]]; then seen+=("$state"); fi
  [ ${#seen[@]} -ge 3 ]
}

# desktop_start [Xvfb options...]: default screen 1280x800x24.
desktop_start() {
  local options=("$@")
  [ ${#options[@]} -gt 0 ] || options=(-screen 0 1280x800x24)
  local fifo=$desktop_dir/displayfd
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -nolisten tcp -noreset "${options[@]}" 3>"$fifo" >"$desktop_dir/xvfb.log" 2>&1 &
  desktop_pids+=($!)
  local number
  read -r -t 20 number <"$fifo" || { cat "$desktop_dir/xvfb.log" >&2; fail "Xvfb did not start"; }
  export DISPLAY=:$number
  unset XAUTHORITY
  # The saver's show mode talks Wayland when it reaches a compositor; these desktops are X11.
  unset WAYLAND_DISPLAY WAYLAND_SOCKET
  export XDG_RUNTIME_DIR=$desktop_dir
}

# The window ids of tint2's viewable dock windows (the tree holds many windows; asking each
# one for its type would take seconds).
viewable_docks() {
  local id
  for id in $(xwininfo -root -tree | awk '/"tint2"/ {print $1}'); do
    if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DOCK &&
       xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo "$id"
    fi
  done
}

# map_state ID: IsViewable, IsUnMapped or IsUnviewable.
map_state() {
  xwininfo -id "$1" 2>/dev/null | awk '/Map State:/ {print $3}'
}

# Starts openbox and tint2, waits for tint2's dock window and puts its id in $panel.
desktop_start_panel() {
  HOME=$desktop_dir openbox --sm-disable >"$desktop_dir/openbox.log" 2>&1 &
  desktop_pids+=($!)
  has_window_manager() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_until 10 has_window_manager || fail "openbox did not start"
  HOME=$desktop_dir tint2 -c /etc/xdg/tint2/tint2rc >"$desktop_dir/tint2.log" 2>&1 &
  desktop_pids+=($!)
  panel=""
  find_panel() { panel=$(viewable_docks | head -n1); [ -n "$panel" ]; }
  wait_until 15 find_panel || { cat "$desktop_dir/tint2.log" >&2; fail "tint2's panel did not appear"; }
}
