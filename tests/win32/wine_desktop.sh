# Sourced: a Wine desktop for the Windows build's tests. wine_desktop_start BUILD_DIR starts
# a private Xvfb, a Wine prefix under BUILD_DIR (made once, kept for the next run) whose
# default desktop is a 1024 x 768 virtual desktop with Wine's taskbar, and keeps that
# desktop up until wine_desktop_stop. Exports DISPLAY, WINEPREFIX, WINEDEBUG.
# Its parts serve a prefix of one's own (tests/win32/setup_e2e.sh, displays_e2e.sh):
# wine_desktop_environment, wine_desktop_xvfb, wine_desktop_prefix, wine_desktop_settings.

WINE_DESKTOP_SIZE=${WINE_DESKTOP_SIZE:-1024x768}

# The environment every Wine run of the tests has; WINEPREFIX is the caller's.
wine_desktop_environment() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono / Gecko installer prompts
  export LC_ALL=C.UTF-8                         # non-ASCII paths and arguments pass intact
}

# A private Xvfb of WINE_DESKTOP_SIZE on a display number nobody uses, chosen by Xvfb itself;
# exports DISPLAY. Its output goes to the file $1.
wine_desktop_xvfb() {
  local log=$1 fd_file i
  fd_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${WINE_DESKTOP_SIZE}x24" -nolisten tcp 3>"$fd_file" \
    >>"$log" 2>&1 &
  wine_desktop_xvfb=$!
  for i in $(seq 100); do [ -s "$fd_file" ] && break; sleep 0.1; done
  [ -s "$fd_file" ] || { echo "Xvfb did not start" >&2; rm -f "$fd_file"; return 1; }
  export DISPLAY=:$(head -n1 "$fd_file")
  rm -f "$fd_file"
}

# $WINEPREFIX, made once and kept for the next run; Wine's output goes to $1.
wine_desktop_prefix() {
  local log=$1 ready=$WINEPREFIX/.vorlendaze-prefix
  [ -e "$ready" ] && return 0
  rm -rf "$WINEPREFIX"
  echo "Creating the Wine prefix $WINEPREFIX (once)" >&2
  timeout 300 wineboot -i >>"$log" 2>&1
  timeout 120 wineserver -w
  touch "$ready"
}

# The default desktop of $WINEPREFIX: virtual, named "shell" (which gives it Wine's taskbar);
# a crash prints its backtrace instead of waiting in a dialog. Wine's output goes to $1.
wine_desktop_settings() {
  local log=$1 reg
  reg=$(mktemp --suffix=.reg)
  printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n"Desktop"="shell"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n"shell"="%s"\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n"ShowCrashDialog"=dword:00000000\r\n' \
    "$WINE_DESKTOP_SIZE" >"$reg"
  timeout 120 wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" >>"$log" 2>&1
  rm -f "$reg"
}

wine_desktop_start() {
  local build=$1
  export WINEPREFIX=$build/wineprefix
  wine_desktop_environment
  wine_desktop_log=$build/wine.log
  : >"$wine_desktop_log"
  wine_desktop_xvfb "$wine_desktop_log" || return 1
  local i

  wine_desktop_prefix "$wine_desktop_log"
  # One server for the whole run: each test program then starts in well under a second.
  timeout 60 wineserver -w || true
  wineserver -p
  # Set on every run, so that a prefix kept from an earlier run has the settings of this one.
  wine_desktop_settings "$wine_desktop_log"
  wine "$build/bin/vorlendaze_test_host.exe" --hold-desktop </dev/null >>"$wine_desktop_log" 2>&1 &
  wine_desktop_holder=$!
  local answer=""
  for i in $(seq 60); do
    answer=$(echo taskbar | timeout 30 wine "$build/bin/vorlendaze_test_host.exe" 2>>"$wine_desktop_log" | tr -d '\r') || true
    [ "$answer" = "taskbar visible" ] && return 0
    sleep 0.5
  done
  echo "The Wine desktop has no visible taskbar (last answer: $answer)" >&2
  return 1
}

wine_desktop_stop() {
  wineserver -k 2>/dev/null || true
  [ -n "${wine_desktop_holder:-}" ] && wait "$wine_desktop_holder" 2>/dev/null || true
  [ -n "${wine_desktop_xvfb:-}" ] && kill "$wine_desktop_xvfb" 2>/dev/null || true
  [ -n "${wine_desktop_xvfb:-}" ] && wait "$wine_desktop_xvfb" 2>/dev/null || true
}
