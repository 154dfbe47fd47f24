#!/usr/bin/env bash
# Vorlendaze.scr end to end under Wine: a real taskbar (Wine's virtual desktop), the real
# pointer and keyboard (xdotool on the X server), and vorlendaze_test_host playing the
# desktop's screen-saver host. Needs the desktop of wine_desktop.sh (DISPLAY, WINEPREFIX).
#   saver_e2e.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
scr=$build/bin/Vorlendaze.scr
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -f "$scr" ] || { echo "no $scr" >&2; exit 1; }
work=$build/e2e
rm -rf "$work"
mkdir -p "$work"
log=$build/wine.log

failures=0
skipped=0
fail() { echo "FAIL - $scenario: $*"; failures=$((failures + 1)); }
pass() { echo "ok   - $scenario"; }

# Z:\ is Wine's view of the Unix root.
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }

coproc HOST { exec wine "$build/bin/vorlendaze_test_host.exe" 2>>"$log"; }
# One command to the host, its one-line answer on stdout.
ask() {
  echo "$*" >&"${HOST[1]}"
  local reply=""
  if ! IFS= read -r -t 90 reply <&"${HOST[0]}"; then
    echo "host gave no answer to: $*" >&2
    reply="no-answer"
  fi
  printf '%s\n' "${reply%$'\r'}"
}
expect() {  # expect WHAT ANSWER COMMAND...
  local what=$1 want=$2
  shift 2
  local got
  got=$(ask "$@")
  [ "$got" = "$want" ] || { fail "$what: wanted '$want', got '$got'"; return 1; }
}
expect_soon() {  # expect_soon WHAT ANSWER COMMAND...: the answer within 15 s (first paints)
  local what=$1 want=$2
  shift 2
  local got i
  for i in $(seq 30); do
    got=$(ask "$@")
    [ "$got" = "$want" ] && return 0
    sleep 0.5
  done
  fail "$what: wanted '$want', got '$got'"
  return 1
}
# The saver's error report: a message box titled Vorlendaze whose text matches the pattern;
# dismissed with a real Return, after which the saver ends with status 1, taskbar shown.
expect_fault_reported() {
  local pattern=$1 box
  box=$(ask wait-message-box 30000)
  if [[ $box == "message-box Vorlendaze|"$pattern ]]; then
    echo "     $box"
  else
    fail "message box: $box"
    ok=0
  fi
  xdotool key Return
  expect "ends once the message is dismissed" "exited 1" wait-exit 15000 || ok=0
  expect "taskbar afterwards" "taskbar visible" taskbar || ok=0
}
finish_saver() {  # whatever happened, no saver left running for the next scenario
  [ "$(ask wait-exit 0)" = running ] && ask kill >/dev/null
  return 0
}

read -r _ screen_w screen_h <<<"$(ask screen)"
# Round half to even of (a - b) / 2, the centring of a picture of size b on a screen of size a.
centre() { local d=$(($1 - $2)) q; q=$((d / 2)); ((d % 2 != 0 && q % 2 != 0)) && q=$((q + 1)); echo $q; }
# A picture whose odd differences to the screen make both halves .5, so the tie rule shows.
pic_w=$((screen_w - 221)) pic_h=$((screen_h - 167))

# --- show mode from a folder whose name Windows' ANSI code page cannot spell ---------------
scenario="show mode in 'Grüße € Ω': taskbar hidden, picture centred, colours move, pointer leave ends it"
folder=$work/"Grüße € Ω"
mkdir -p "$folder"
cp "$scr" "$folder/"
ok=1
expect "picture written" ok write-bmp "$pic_w" "$pic_h" "$(winpath "$folder/Screensaver.bmp")" || ok=0
xdotool mousemove 500 400
expect "pointer at 500 400" "cursor 500 400" cursor || ok=0
ask program "$(winpath "$folder/Vorlendaze.scr")" >/dev/null
expect "version resource" "version $version|Vorlendaze hue-cycling screen saver" version || ok=0
ask start /s >/dev/null
expect "window over the display" "window 0 0 $screen_w $screen_h" wait-window 30000 || ok=0
expect "taskbar while showing" "taskbar hidden" taskbar || ok=0
expect "DPI awareness" "dpi per-monitor" dpi || ok=0
left=$(centre "$screen_w" "$pic_w") top=$(centre "$screen_h" "$pic_h")
expect_soon "picture centred" "box $left $top $((left + pic_w)) $((top + pic_h))" box-not-white || ok=0
first=$(ask sample $((screen_w / 2)) $((screen_h / 2)))
moved=0
for i in $(seq 10); do
  sleep 0.5
  [ "$(ask sample $((screen_w / 2)) $((screen_h / 2)))" != "$first" ] && { moved=1; break; }
done
((moved)) || { fail "colours did not move: $first"; ok=0; }
xdotool mousemove 505 410  # within the sentinel square, columns 485..514, rows 385..414
expect "still running after a move inside the square" running wait-exit 1500 || ok=0
xdotool mousemove 515 400  # one column past it
expect "ended by the pointer leaving" "exited 0" wait-exit 10000 || ok=0
expect "taskbar after the show" "taskbar visible" taskbar || ok=0
finish_saver
((ok)) && pass

# --- show mode, ended by single keys (system keys included), with other first arguments ------
ask program "$(winpath "$scr")" >/dev/null
for run in "shift|" "alt|/S" "F10|/c" "Escape|/P 5"; do
  key=${run%%|*} arguments=${run#*|}
  scenario="show mode '${arguments}' ended by the $key key"
  ok=1
  xdotool mousemove 300 300
  ask start "$arguments" >/dev/null
  expect "window over the display" "window 0 0 $screen_w $screen_h" wait-window 30000 || ok=0
  expect "taskbar while showing" "taskbar hidden" taskbar || ok=0
  if [ "$key" = shift ]; then  # the bundled 800 x 600 sample, centred
    l=$(centre "$screen_w" 800) t=$(centre "$screen_h" 600)
    expect_soon "sample centred" "box $l $t $((l + 800)) $((t + 600))" box-not-white || ok=0
  fi
  xdotool key "$key"
  expect "ended by $key" "exited 0" wait-exit 10000 || ok=0
  expect "taskbar after the show" "taskbar visible" taskbar || ok=0
  finish_saver
  ((ok)) && pass
done

# --- show mode started by a program without the foreground: the first key ends it -------------
# As the desktop's first program (Wine's explorer starts it into the desktop), and as the child
# of a program while another program has the foreground (a scheduled task, a script). Keys
# pressed while another program keeps the focus reach the saver all the same.
ask program "$(winpath "$scr")" >/dev/null
for key in Escape a shift; do
  scenario="show mode as the desktop's first program, ended by its first key, $key"
  ok=1
  xdotool mousemove 300 300
  wine explorer "/desktop=shell,${screen_w}x${screen_h}" "$scr" /s 2>>"$log" &
  got=$(ask adopt 30000)
  [[ $got == adopted* ]] || { fail "no saver window: $got"; ok=0; }
  expect "taskbar while showing" "taskbar hidden" taskbar || ok=0
  sleep 2
  xdotool key "$key"
  expect "ended by its first key, $key" "exited 0" wait-exit 10000 || ok=0
  expect "taskbar after the show" "taskbar visible" taskbar || ok=0
  finish_saver
  wait $! 2>/dev/null
  ((ok)) && pass

  scenario="show mode started while another program has the foreground, ended by its first key, $key"
  ok=1
  ask start-other "notepad.exe" >/dev/null
  expect "the other program in the foreground" "foreground other" foreground 10000 || ok=0
  ask start /s >/dev/null
  expect "window over the display" "window 0 0 $screen_w $screen_h" wait-window 30000 || ok=0
  echo "     then: $(ask foreground 0)"
  sleep 2
  xdotool key "$key"
  expect "ended by its first key, $key" "exited 0" wait-exit 10000 || ok=0
  expect "taskbar after the show" "taskbar visible" taskbar || ok=0
  finish_saver
  ((ok)) && pass

  # Wine lets any process take the foreground: the other program is given it back under the
  # saver, as Windows may leave it there, so the key reaches the saver only through its hook.
  scenario="show mode while another program has the keyboard: its first key, $key, ends it"
  ok=1
  ask start /s >/dev/null
  expect "window over the display" "window 0 0 $screen_w $screen_h" wait-window 30000 || ok=0
  sleep 1
  expect "the keyboard given to the other program" "foreground other" foreground-other || ok=0
  xdotool key "$key"
  expect "ended by its first key, $key" "exited 0" wait-exit 10000 || ok=0
  expect "taskbar after the show" "taskbar visible" taskbar || ok=0
  finish_saver
  ask stop-other >/dev/null
  ((ok)) && pass
done

# --- show mode ended hard: the taskbar comes back all the same ----------------------------------
# TerminateProcess (the host's kill), taskkill /F, and the Wine process killed with SIGKILL and
# SIGTERM: no code of the saver runs, its watcher shows the taskbar.
for how in TerminateProcess "taskkill /F" SIGKILL SIGTERM; do
  scenario="show mode ended hard by $how: the taskbar comes back"
  ok=1
  xdotool mousemove 300 300
  ask start /s >/dev/null
  expect "window over the display" "window 0 0 $screen_w $screen_h" wait-window 30000 || ok=0
  expect "taskbar while showing" "taskbar hidden" taskbar || ok=0
  read -r _ pid <<<"$(ask pid)"
  case $how in
    TerminateProcess) ask kill >/dev/null ;;
    "taskkill /F") wine taskkill /F /PID "$pid" >>"$log" 2>&1 ;;
    SIG*)
      # Wine names each Windows process's Unix process after its command line: this run's
      # saver only, by its path and its prefix (another run's may be about).
      unix_pid=""
      for p in $(pgrep -f 'Vorlendaze\.scr /s'); do
        [ "$(tr '\0' ' ' </proc/"$p"/cmdline 2>/dev/null | sed 's/ *$//')" = "$(winpath "$scr") /s" ] || continue
        tr '\0' '\n' </proc/"$p"/environ 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        unix_pid=$p
      done
      echo "     Unix process $unix_pid"
      [ -n "$unix_pid" ] || { fail "no Unix process for the saver"; ok=0; }
      [ -n "$unix_pid" ] && kill -"${how#SIG}" "$unix_pid"
      ;;
  esac
  got=$(ask wait-exit 10000)
  [[ $got == exited* ]] || { fail "still running after the kill: $got"; ok=0; }
  expect_soon "taskbar after the kill" "taskbar visible" taskbar || ok=0
  finish_saver
  ((ok)) && pass
done

# --- show mode following the display: a smaller mode chosen while it shows. (Growing again
# moves Wine's virtual desktop under the still pointer, which counts as the pointer moving.)
scenario="show mode follows a display change: the window covers the new size, the picture centred in it"
ok=1
folder=$work/display-change
mkdir -p "$folder"
cp "$scr" "$folder/"
expect "picture written" ok write-bmp 301 201 "$(winpath "$folder/Screensaver.bmp")" || ok=0
ask program "$(winpath "$folder/Vorlendaze.scr")" >/dev/null
xdotool mousemove 300 300
ask start /s >/dev/null
expect "window over the display" "window 0 0 $screen_w $screen_h" wait-window 30000 || ok=0
expect "mode 800x600 chosen" ok mode 800 600 || ok=0
expect_soon "window over the 800x600 display" "window 0 0 800 600" wait-window 1000 || ok=0
l=$(centre 800 301) t=$(centre 600 201)
expect_soon "picture centred on 800x600" "box $l $t $((l + 301)) $((t + 201))" box-not-white || ok=0
expect "still running" running wait-exit 0 || ok=0
xdotool key Escape
expect "ended by Escape" "exited 0" wait-exit 10000 || ok=0
expect "the first mode again" ok mode 0 0 || ok=0
expect_soon "the display as it was" "screen $screen_w $screen_h" screen || ok=0
expect "taskbar after the show" "taskbar visible" taskbar || ok=0
finish_saver
((ok)) && pass

# --- show mode paced: passes counted in Wine's own trace of GDI calls --------------------------
# Each pass reaches the screen as one BitBlt of the picture's box, which Wine's bitblt trace
# channel logs with a time stamp: no hook in the program. Over a few seconds there are never
# more than 60 a second (plus one for the pass under way), however busy the machine is, and
# enough that the picture moves.
scenario="show mode paced: at most one pass per refresh, 60 a second"
ok=1
l=$(centre "$screen_w" 800) t=$(centre "$screen_h" 600)
trace=$work/bitblt.trace
xdotool mousemove 300 300
WINEDEBUG=+timestamp,+bitblt wine "$scr" /s 2>"$trace" &
traced=$!
passes() { grep -c "NtGdiStretchBlt .* dst [^ ]* log=$l,$t 800x600 " "$trace" || true; }
for i in $(seq 60); do [ "$(passes)" -ge 1 ] && break; sleep 0.5; done
sleep 4
xdotool key Escape
for i in $(seq 40); do kill -0 "$traced" 2>/dev/null || break; sleep 0.5; done
if kill -0 "$traced" 2>/dev/null; then
  fail "still running after Escape"
  kill "$traced"
  ok=0
fi
wait "$traced" 2>/dev/null
read -r count span < <(grep "NtGdiStretchBlt .* dst [^ ]* log=$l,$t 800x600 " "$trace" |
  awk '{ split($1, at, ":"); if (NR == 1) first = at[1]; last = at[1] } END { printf "%d %.3f\n", NR, last - first }')
cap=$(python3 -c "import math; print(math.floor($span * 60) + 2)")
echo "     $count passes in $span s (at most $cap)"
[ "$count" -le "$cap" ] || { fail "$count passes in $span s, more than $cap"; ok=0; }
[ "$count" -ge 20 ] || { fail "only $count passes in $span s: the picture hardly moves"; ok=0; }
expect "taskbar after the show" "taskbar visible" taskbar || ok=0
((ok)) && pass

# --- preview inside the host ------------------------------------------------------------------
scenario="preview: embedded in the host, keys and pointer ignored, ends after the host hides"
ok=1
host=$(ask show-host)
ask start "/p {host}" >/dev/null
child=$(ask wait-child 30000)
[ "${child#child }" = "${host#host }" ] || { fail "preview window $child, host $host"; ok=0; }
expect "taskbar during the preview" "taskbar hidden" taskbar || ok=0
# Wine shows no child window of another process on the screen: there, a host showing nothing
# but its own colour says nothing of the preview, and the check is skipped, not passed.
covered=0
for i in $(seq 30); do
  read -r _ left_over _ area <<<"$(ask host-colour-left)"
  [ "$left_over" = 0 ] && { covered=1; break; }
  sleep 0.5
done
if ((!covered)); then
  if [ "$left_over" = "$area" ] && [ "$(ask wine)" = "wine yes" ]; then
    echo "SKIP - $scenario: host covered by the preview: Wine draws no other process's child window"
    skipped=$((skipped + 1))
  else
    fail "host covered by the preview: $left_over of $area pixels in the host's colour"
    ok=0
  fi
fi
expect "keyboard to the preview" focused focus-child || ok=0
read -r _ hl ht hr hb <<<"$host"
xdotool mousemove $(((hl + hr) / 2)) $(((ht + hb) / 2)) key a key Escape
xdotool mousemove $((hr + 200)) $((hb + 200))
expect "preview ignores keys and the pointer" running wait-exit 2500 || ok=0
hidden_at=$(date +%s%N)
ask hide-host >/dev/null
expect "preview ends once the host is hidden" "exited 0" wait-exit 5000 || ok=0
echo "     preview ended $((($(date +%s%N) - hidden_at) / 1000000)) ms after the host was hidden"
expect "taskbar after the preview" "taskbar visible" taskbar || ok=0
finish_saver
((ok && !covered)) && scenario="$scenario (all but the skipped check)"
((ok)) && pass

# --- preview with a handle that names no window -----------------------------------------------
# The saver reports the fault (a message box on Windows) and ends once it is read.
for arguments in "/p 12345678" "/p" "/p x"; do
  scenario="preview '$arguments' (no usable host): the fault reported, ends with the taskbar visible"
  ok=1
  ask start "$arguments" >/dev/null
  expect_fault_reported "Preview: *"
  finish_saver
  ((ok)) && pass
done

# --- a picture that cannot be read ------------------------------------------------------------
scenario="show mode without a readable picture: message box, then the taskbar comes back"
ok=1
mkdir -p "$work/no picture"
cp "$scr" "$work/no picture/"
ask program "$(winpath "$work/no picture/Vorlendaze.scr")" >/dev/null
ask start >/dev/null
expect_fault_reported "*Screensaver.bmp*"
finish_saver
((ok)) && pass

# --- a re-read that fails: the box over the show, then the keyboard still ends it ----------------
# Every 71st pass reads the picture again (about a second and a half here). A file that is no BMP,
# a copy cut short, a file another program holds: the box, and after OK the keys end it.
folder=$work/reread
mkdir -p "$folder"
cp "$scr" "$folder/"
bmp=$folder/Screensaver.bmp
ask program "$(winpath "$folder/Vorlendaze.scr")" >/dev/null
for failure in garbage truncated in-use; do
  for key in Escape space; do
    scenario="show mode after a failed re-read ($failure): the box, then $key ends it"
    ok=1
    expect "picture written" ok write-bmp 200 150 "$(winpath "$bmp")" || ok=0
    xdotool mousemove 300 300
    ask start /s >/dev/null
    expect "window over the display" "window 0 0 $screen_w $screen_h" wait-window 30000 || ok=0
    case $failure in
      garbage) { printf 'BM'; head -c 5000 /dev/urandom; } >"$bmp.new" && mv "$bmp.new" "$bmp" ;;
      truncated) head -c 20000 "$bmp" >"$bmp.new" && mv "$bmp.new" "$bmp" ;;
      in-use) expect "picture held" ok hold "$(winpath "$bmp")" || ok=0 ;;
    esac
    box=$(ask wait-message-box 30000)
    [[ $box == "message-box Vorlendaze|"*Screensaver.bmp* ]] && echo "     $box" || { fail "message box: $box"; ok=0; }
    xdotool key Return
    expect "still showing after OK" running wait-exit 1500 || ok=0
    expect "taskbar still hidden" "taskbar hidden" taskbar || ok=0
    xdotool key "$key"
    got=$(ask wait-exit 10000)
    [[ $got == exited* ]] || { fail "$key after the box: $got"; ok=0; }
    echo "     after $key: $got"
    ask release >/dev/null
    expect "taskbar after the show" "taskbar visible" taskbar || ok=0
    finish_saver
    ((ok)) && pass
  done
done

echo quit >&"${HOST[1]}"
wait "$HOST_PID" 2>/dev/null
if ((failures > 0)); then
  echo "$failures Windows end-to-end check(s) failed (Wine log: $log)"
  exit 1
fi
((skipped > 0)) && echo "$skipped check(s) skipped: they cannot see under Wine what they look at"
echo "All Windows end-to-end scenarios passed."
