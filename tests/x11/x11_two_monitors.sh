# Two monitors on one X screen, sourced after tests/x11/x11_desktop.sh: Xorg with the dummy
# driver (Xvfb cannot split its screen into RandR monitors) on a display number of its own, with
# two outputs, DUMMY0 and DUMMY1, that RandR can place, switch off and make primary, as on a
# desktop with two real monitors. MIT-SHM, Present, RandR 1.5 and Xinerama are there. Or two
# X screens joined by Xinerama, without RandR.

# xorg_start CONFIG_TEXT: Xorg with that configuration on a display number of its own, as DISPLAY.
xorg_start() {
  command -v Xorg >/dev/null && [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    { echo "SKIP: no Xorg with the dummy driver"; exit 77; }
  printf '%s\n' "$1" >"$desktop_dir/xorg.conf"
  local fifo=$desktop_dir/xorg-displayfd
  rm -f "$fifo"
  mkfifo "$fifo"
  Xorg -displayfd 3 -config "$desktop_dir/xorg.conf" -noreset -nolisten tcp -logfile "$desktop_dir/xorg.log" \
    3>"$fifo" >"$desktop_dir/xorg.out" 2>&1 &
  desktop_pids+=($!)
  local number
  read -r -t 30 number <"$fifo" || { cat "$desktop_dir/xorg.out" >&2; fail "Xorg did not start"; }
  export DISPLAY=:$number
  unset XAUTHORITY WAYLAND_DISPLAY WAYLAND_SOCKET
  export XDG_RUNTIME_DIR=$desktop_dir
}

dummy_monitor='Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1280x800" 83.50 1280 1352 1480 1680 800 803 809 831 +hsync -vsync
EndSection'

# two_monitors_start: Xorg's screen as DISPLAY, DUMMY0 1920 x 1080 at (0, 0) and primary,
# DUMMY1 1280 x 800 at (1920, 0).
two_monitors_start() {
  xorg_start "$dummy_monitor
Section \"Device\"
  Identifier \"dummy\"
  Driver \"dummy\"
  VideoRam 256000
EndSection
Section \"Screen\"
  Identifier \"screen\"
  Device \"dummy\"
  Monitor \"monitor\"
  DefaultDepth 24
  SubSection \"Display\"
    Depth 24
    Modes \"1920x1080\"
    Virtual 3200 1080
  EndSubSection
EndSection"
  # The second output starts unplugged, without modes: given one, it lights up as a monitor.
  xrandr --addmode DUMMY1 1280x800
  monitors_lay_out left
}

# monitors_lay_out LAYOUT: left (DUMMY0, 1920 x 1080, primary on the left), right (the same
# primary on the right of DUMMY1) or small-right (DUMMY1, 1280 x 800 on the right, primary);
# waits until RandR lists the two monitors so.
monitors_lay_out() {
  local big_x small_x primary
  case $1 in
    left) big_x=0 small_x=1920 primary=DUMMY0 ;;
    right) big_x=1280 small_x=0 primary=DUMMY0 ;;
    small-right) big_x=0 small_x=1920 primary=DUMMY1 ;;
    *) fail "no layout $1" ;;
  esac
  xrandr --fb 3200x1080 --output DUMMY0 --mode 1920x1080 --pos "${big_x}x0" \
         --output DUMMY1 --mode 1280x800 --pos "${small_x}x0" --output "$primary" --primary
  laid_out() {
    local listed
    listed=$(xrandr --listmonitors)
    [[ $listed == *"*$primary "* && $listed == *"1920/"*"x1080/"*"+${big_x}+0"* && $listed == *"1280/"*"x800/"*"+${small_x}+0"* ]]
  }
  wait_until 10 laid_out || fail "RandR does not show the layout $1: $(xrandr --listmonitors)"
}

# xinerama_start: two X screens, 1920 x 1080 and 1280 x 800 on its right, joined by Xinerama into
# one (RandR is off then): the monitors only Xinerama's heads tell of.
xinerama_start() {
  local config="$dummy_monitor
Section \"ServerFlags\"
  Option \"Xinerama\" \"on\"
EndSection
Section \"ServerLayout\"
  Identifier \"layout\"
  Screen 0 \"screen0\"
  Screen 1 \"screen1\" RightOf \"screen0\"
EndSection"
  local i mode
  for i in 0 1; do
    mode=$([ $i = 0 ] && echo 1920x1080 || echo 1280x800)
    config+="
Section \"Device\"
  Identifier \"dummy$i\"
  Driver \"dummy\"
  VideoRam 64000
EndSection
Section \"Screen\"
  Identifier \"screen$i\"
  Device \"dummy$i\"
  Monitor \"monitor\"
  DefaultDepth 24
  SubSection \"Display\"
    Depth 24
    Modes \"$mode\"
    Virtual ${mode%x*} ${mode#*x}
  EndSubSection
EndSection"
  done
  xorg_start "$config"
}
