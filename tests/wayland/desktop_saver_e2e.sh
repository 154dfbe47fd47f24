#!/usr/bin/env bash
# The saver's show mode end to end on the desktops most users run: GNOME Shell (xdg-shell
# fullscreen, over its top bar) and KDE Plasma's KWin (layer-shell overlay), each headless and
# started here (gnome_desktop.sh, kde_desktop.sh). Captures are the desktop's own; frames are
# counted from outside in the saver's WAYLAND_DEBUG log, beside what the compositor gives a
# client that draws on every frame callback (wayland_frame_client).
#   desktop_saver_e2e.sh gnome|kde SCENARIO SAVER FRAME_CLIENT CYCLE_STATES
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
desktop=$1 scenario=$2 saver=$3 frame_client=$4 cycle_states=$5
case $desktop in
  gnome) source "$here/gnome_desktop.sh" ;;
  kde) source "$here/kde_desktop.sh" ;;
  *) echo "no desktop $desktop" >&2; exit 2 ;;
esac
source "$here/wayland_saver_checks.sh"

width=1920 height=1080
desktop_start() {
  if [ "$desktop" = gnome ]; then gnome_start "${width}x$height" "$@"; else kde_start "$width" "$height"; fi
  place_picture "$width" "$height"
}
escape_key() { if [ "$desktop" = gnome ]; then press 1; else press Escape; fi; }

# two_outputs_start: the desktop with two outputs side by side, and `covered INDEX...`: those
# outputs each covered white with a pass state centred on it. GNOME: monitors 1920 x 1080 and
# 1280 x 720 (the shell gives no scale 2 at 720 lines); KWin: two of 1920 x 1080.
two_outputs_start() {
  if [ "$desktop" = gnome ]; then
    gnome_start 1920x1080 1280x720
    sizes=("0 0 1920 1080" "1920 0 1280 720")
    covered() {  # covered MONITOR_INDEX...: those monitors, in one screenshot of the stage
      capture "$desktop_dir/stage.ppm" || return 1
      local i
      for i in "$@"; do white_in "$desktop_dir/stage.ppm" ${sizes[i]} || return 1; done
      for i in "$@"; do [ -n "$(state_in "$desktop_dir/stage.ppm" ${sizes[i]})" ] || return 1; done
    }
  else
    kde_start "$width" "$height" 2
    covered() {  # covered OUTPUT_INDEX...: those outputs, each in its window's capture
      local i
      for i in "$@"; do
        capture "$desktop_dir/output$i.ppm" "${kde_windows[i]}" || return 1
        white_in "$desktop_dir/output$i.ppm" 0 0 $width $height || return 1
        [ -n "$(state_in "$desktop_dir/output$i.ppm" 0 0 $width $height)" ] || return 1
      done
    }
  fi
}

case $scenario in
  show)
    desktop_start
    [ "$desktop" = gnome ] && { start_input; point_at 200 900; }
    [ "$desktop" = kde ] && point_at 200 900
    start_show_mode
    capture "$desktop_dir/one.ppm"
    first=$(pass_state "$desktop_dir/one.ppm")
    [ -n "$first" ] || fail "$desktop: the picture at ($left, $top) is no pass state of it"
    # White over the top bar, around the picture, in the far corner.
    for point in 3,3 960,12 1900,20 "$((left - 1)),$((top + 10))" "$((left + picture_width)),$((top + 10))" \
                 "$((left + 10)),$((top - 1))" "$((left + 10)),$((top + picture_height))" 1919,1079; do
      is_white "$(pixels "$desktop_dir/one.ppm" "$point")" || fail "$desktop: ($point) is $(pixels "$desktop_dir/one.ppm" "$point"), not white"
    done
    moved() { capture "$desktop_dir/two.ppm"; second=$(pass_state "$desktop_dir/two.ppm"); [ -n "$second" ] && [ "$second" != "$first" ]; }
    wait_until 10 moved || fail "$desktop: the states did not change: pass $first, then ${second:-none}"
    escape_key
    expect_exit 0 5 "$desktop: Escape"
    ;;

  pointer)
    desktop_start
    [ "$desktop" = gnome ] && start_input
    point_at 640 400
    start_show_mode
    # A first small motion: still running (the square is around where the pointer stood).
    if [ "$desktop" = gnome ]; then move_by 5 5; else point_at 645 405; fi
    expect_still_running 0.5 "$desktop: the pointer moved 5 px"
    if [ "$desktop" = gnome ]; then move_by 20 0; else point_at 665 405; fi
    expect_exit 0 5 "$desktop: the pointer out of the square"
    ;;

  pointer-first-move)
    # A still pointer the surface hears nothing of until it moves: a first movement of 20 px
    # leaves the square around where it stood.
    desktop_start
    [ "$desktop" = gnome ] && start_input
    point_at 640 400
    start_show_mode
    sleep 0.5
    if [ "$desktop" = gnome ]; then move_by 20 0; else point_at 660 400; fi
    expect_exit 0 5 "$desktop: a first movement of 20 px"
    ;;

  outputs)
    # A scale change and a mode (or monitor) change while it shows: it goes on, then SIGTERM.
    if [ "$desktop" = gnome ]; then desktop_start 1280x720; else desktop_start; fi
    start_show_mode
    if [ "$desktop" = gnome ]; then
      /usr/bin/python3 "$here/gnome_monitors.py" scale 2 || fail "gnome: no scale 2"
      expect_still_running 2 "gnome: scale 2"
      first_monitor=$(/usr/bin/python3 "$here/gnome_monitors.py" list | awk 'NR == 1 {print $1}')
      /usr/bin/python3 "$here/gnome_monitors.py" only "$first_monitor" || fail "gnome: the second monitor not turned off"
      expect_still_running 2 "gnome: a monitor turned off"
      /usr/bin/python3 "$here/gnome_monitors.py" scale 1 || fail "gnome: no scale 1"
      expect_still_running 2 "gnome: scale 1, the monitor on again"
    else
      kde_output_scale 2 || fail "kde: no scale 2: $(cat "$desktop_dir/kscreen.log")"
      expect_still_running 2 "kde: scale 2"
      kde_output_mode 1600 900
      expect_still_running 2 "kde: a 1600 × 900 mode"
      # (Back at scale 1 KWin sends the pointer a leave of the surface: it left the square.)
      width=1600 height=900
    fi
    place_picture "$width" "$height"
    wait_until 10 painted || fail "$desktop: not painted after the output changes"
    kill -TERM "$saver_pid"
    expect_exit 0 5 "$desktop: SIGTERM"
    ;;

  two-outputs)
    # Two outputs, each covered white with a pass state centred on it; a scale change, the
    # other output turned off and the one under the saver turned off do not end it; the one
    # left is covered still.
    two_outputs_start
    place_picture "$width" "$height"
    start_show_mode
    wait_until 20 covered 0 1 || fail "$desktop: not both outputs covered in a pass state"
    if [ "$desktop" = gnome ]; then
      monitors=($(/usr/bin/python3 "$here/gnome_monitors.py" list | awk '{print $1}'))
      /usr/bin/python3 "$here/gnome_monitors.py" scale 2 || fail "gnome: no scale 2"
      expect_still_running 2 "gnome: scale 2"
      /usr/bin/python3 "$here/gnome_monitors.py" scale 1 || fail "gnome: no scale 1"
      expect_still_running 2 "gnome: scale 1"
      wait_until 20 covered 0 1 || fail "gnome: not both monitors covered after the scale changes"
      /usr/bin/python3 "$here/gnome_monitors.py" only "${monitors[0]}" || fail "gnome: the second monitor not turned off"
      expect_still_running 2 "gnome: the second monitor turned off"
      wait_until 20 covered 0 || fail "gnome: the first monitor not covered after the second went"
      /usr/bin/python3 "$here/gnome_monitors.py" only "${monitors[0]}" "${monitors[1]}" || fail "gnome: the second monitor not back"
      expect_still_running 2 "gnome: the second monitor back"
      /usr/bin/python3 "$here/gnome_monitors.py" only "${monitors[1]}" || fail "gnome: the first monitor not turned off"
      expect_still_running 2 "gnome: the monitor under the saver turned off"
      sizes[1]="0 0 1280 720"  # the one left, at the stage's left
      wait_until 20 covered 1 || fail "gnome: the monitor left not covered"
    else
      kde_output_scale 2 || fail "kde: no scale 2: $(cat "$desktop_dir/kscreen.log")"
      expect_still_running 2 "kde: scale 2"
      kde_output_scale 1 || fail "kde: no scale 1: $(cat "$desktop_dir/kscreen.log")"
      expect_still_running 2 "kde: scale 1"
      wait_until 20 covered 0 1 || fail "kde: not both covered after the scale changes"
      kde_doctor output.2.disable || fail "kde: the second output not turned off: $(cat "$desktop_dir/kscreen.log")"
      expect_still_running 2 "kde: the second output turned off"
      wait_until 20 covered 0 || fail "kde: the first output not covered after the second went"
      kde_doctor output.2.enable || fail "kde: the second output not back: $(cat "$desktop_dir/kscreen.log")"
      expect_still_running 2 "kde: the second output back"
      wait_until 20 covered 0 1 || fail "kde: not both covered with the second output back"
      kde_doctor output.1.disable || fail "kde: the first output not turned off: $(cat "$desktop_dir/kscreen.log")"
      expect_still_running 2 "kde: the output under the saver turned off"
      wait_until 20 covered 1 || fail "kde: the output left not covered"
    fi
    kill -TERM "$saver_pid"
    expect_exit 0 5 "$desktop: SIGTERM"
    ;;

  second-output-cost)
    # The processor time of the saver and of the compositor over 10 s with two outputs, then
    # with the second one turned off (the same picture), as sway's scenario measures it. (Not
    # the other way round: GNOME Shell's screenshots leave out a monitor turned on again.)
    two_outputs_start
    if [ "$desktop" = gnome ]; then
      first_monitor=$(/usr/bin/python3 "$here/gnome_monitors.py" list | awk 'NR == 1 {print $1}')
      one_output() { /usr/bin/python3 "$here/gnome_monitors.py" only "$first_monitor"; }
    else
      one_output() { kde_doctor output.2.disable; }
    fi
    cost() {  # cost: "SAVER COMPOSITOR", seconds of processor time in 10 s
      sleep 2
      local saver0 compositor0
      saver0=$(cpu_seconds "$saver_pid") compositor0=$(cpu_seconds "$compositor_pid")
      sleep 10
      python3 -c "print(round($(cpu_seconds "$saver_pid") - $saver0, 2), round($(cpu_seconds "$compositor_pid") - $compositor0, 2))"
    }
    place_picture "$width" "$height"
    start_show_mode
    wait_until 30 covered 0 1 || fail "$desktop: not both outputs covered"
    read -r saver_two compositor_two < <(cost)
    one_output || fail "$desktop: the second output not turned off"
    wait_until 20 covered 0 || fail "$desktop: the first output not covered with the second off"
    read -r saver_one compositor_one < <(cost)
    echo "$desktop: processor time in 10 s, one output against two: saver $saver_one s / $saver_two s," \
         "compositor $compositor_one s / $compositor_two s"
    kill -TERM "$saver_pid"
    expect_exit 0 5 "$desktop: SIGTERM"
    ;;

  displays-asleep)
    # GNOME switches every monitor off to save power (the desktop's PowerSaveMode): no frames
    # while they are off, each monitor showing the same pass state all along; on again, it
    # still runs and each goes on from its state, in exact pass states.
    [ "$desktop" = gnome ] || fail "kde: KWin's outputs here cannot be switched off (no DPMS on its windowed and virtual outputs)"
    gnome_start 1920x1080 1280x720
    start_input
    sizes=("0 0 1920 1080" "1920 0 1280 720")
    monitor_states() {  # monitor_states: $states, "STATE STATE", each monitor's pass state
      capture "$desktop_dir/stage.ppm" || return 1
      local one two
      one=$(state_in "$desktop_dir/stage.ppm" ${sizes[0]}) && two=$(state_in "$desktop_dir/stage.ppm" ${sizes[1]}) || return 1
      [ -n "$one" ] && [ -n "$two" ] && states="$one $two"
    }
    place_picture "$width" "$height"
    start_show_mode WAYLAND_DEBUG=1
    wait_until 30 monitor_states || fail "gnome: not both monitors in a pass state"
    frames_so_far() { grep -c 'wl_surface@[0-9]*\.attach(' "$desktop_dir/saver.err"; }
    gnome_power_save 3
    sleep 0.5  # the bus's word on its way
    wait_until 20 monitor_states || fail "gnome: not both monitors in a pass state as they switch off"
    asleep=$states frames0=$(frames_so_far) cpu0=$(cpu_seconds "$saver_pid")
    sleep 5
    frames=$(($(frames_so_far) - frames0))
    cpu=$(python3 -c "print(round($(cpu_seconds "$saver_pid") - $cpu0, 2))")
    monitor_states || fail "gnome: not both monitors in a pass state, switched off"
    echo "gnome: every monitor off for 5 s: $frames frames, processor time ${cpu} s; pass states $asleep, then $states"
    [ "$frames" -eq 0 ] || fail "gnome: $frames frames drawn with every monitor off"
    [ "$states" = "$asleep" ] || fail "gnome: the pass states moved from $asleep to $states with every monitor off"
    gnome_power_save 0
    expect_still_running 1 "gnome: the monitors on again"
    # The count carries on: each monitor's passes from the state it slept in are no more than
    # the frames drawn since (a count started afresh would be back near the picture as read).
    carried_on() {
      monitor_states || return 1
      python3 - $asleep $states $(($(frames_so_far) - frames0)) <<'PY'
import sys
before, after, frames = sys.argv[1:3], sys.argv[3:5], int(sys.argv[5])
sys.exit(not all(1 <= (int(a) - int(b)) % 71 <= frames for b, a in zip(before, after)))
PY
    }
    wait_until 30 carried_on || fail "gnome: on again, the monitors not a few passes on from $asleep (${states:-none})"
    echo "gnome: on again: pass states $states"
    escape_key
    expect_exit 0 5 "gnome: a key after the monitors came back"
    ;;

  pacing)
    # Passes a second over 10 s beside the frame callbacks a client that draws on each gets,
    # 5 s before the saver and 5 s after it (a compositor composing in software gives what the
    # machine's load leaves it).
    desktop_start
    read -r client_frames client_seconds < <("$frame_client" 5 "$picture_width" "$picture_height")
    start_show_mode WAYLAND_DEBUG=1
    sleep 1
    saver_cpu0=$(cpu_seconds "$saver_pid") compositor_cpu0=$(cpu_seconds "$compositor_pid")
    sleep 10
    saver_cpu=$(python3 -c "print(round($(cpu_seconds "$saver_pid") - $saver_cpu0, 2))")
    compositor_cpu=$(python3 -c "print(round($(cpu_seconds "$compositor_pid") - $compositor_cpu0, 2))")
    kill -TERM "$saver_pid"
    expect_exit 0 5 "$desktop: SIGTERM"
    # The 10 s measured end as the saver does (the captures that found it painted slow the
    # compositor before).
    frames=$(commits "$desktop_dir/saver.err" -10.1 -0.1)
    read -r after_frames after_seconds < <("$frame_client" 5 "$picture_width" "$picture_height")
    client_rate=$(python3 -c "print(round(($client_frames + $after_frames) / ($client_seconds + $after_seconds), 1))")
    callbacks=$(commits "$desktop_dir/saver.err" -10.1 -0.1 callbacks)
    saver_rate=$(python3 -c "print(round($frames / 10, 1))")
    echo "$desktop: the saver $saver_rate passes a second on $callbacks frame callbacks in 10 s, a client" \
         "drawing on every frame callback $client_rate; processor time in 10 s: saver ${saver_cpu} s," \
         "compositor ${compositor_cpu} s"
    # Never slower than the callbacks it is given (a pacing that talked itself down waits on).
    [ $((10 * frames)) -ge $((9 * callbacks)) ] || fail "$desktop: $frames passes on $callbacks frame callbacks"
    # GNOME Shell composing in software gives the saver's surface fewer callbacks than the
    # client's when the machine is loaded (both drawn on every one): its rate is only shown.
    [ "$desktop" = gnome ] ||
      python3 -c "import sys; sys.exit(abs($saver_rate - $client_rate) > 0.1 * $client_rate)" ||
      fail "$desktop: $saver_rate passes a second, not within 10 % of $client_rate"
    ;;


  compositor-gone)
    desktop_start
    start_show_mode
    kill -KILL "$compositor_pid"
    wait_saver_exit 10 || fail "$desktop: compositor gone, the saver still runs"
    [ "$saver_status" -eq 1 ] || fail "$desktop: compositor gone: exit status $saver_status, not 1"
    [ "$(wc -l <"$desktop_dir/saver.err")" -eq 1 ] || fail "$desktop: compositor gone: not one line: $(cat "$desktop_dir/saver.err")"
    ;;

  *)
    fail "no scenario $scenario"
    ;;
esac
echo "PASS: $desktop $scenario"
