# What the end-to-end scripts' throw-away desktops share, sourced by tests/x11/x11_desktop.sh and
# tests/wayland/wayland_desktop.sh: the processes they start (stopped, newest first, on exit),
# a folder of the test's own (removed on exit, with whatever is in desktop_extra_dirs), failing
# with a reason, waiting for a condition, and D-Bus buses of the test's own.
#   desktop_dir_prefix=NAME source tests/support/desktop.sh

# A test that measures time or rates (ctest sets VORLENDAZE_TIMING for them) runs with its
# desktop and the saver ahead of the rest of a busy machine: what it checks is the saver's
# pacing and its reactions, not how the machine shares its processors. Everything the script
# starts inherits the priority; without the right to raise it the test runs as it is.
if [ -n "${VORLENDAZE_TIMING:-}" ]; then
  renice -n -10 -p $$ >/dev/null 2>&1 || true
fi

desktop_pids=()
desktop_dir=$(mktemp -d "${TMPDIR:-/tmp}/vorlendaze-${desktop_dir_prefix:-desktop}.XXXXXX")
desktop_extra_dirs=()

desktop_stop() {
  local pid name started watchdog
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do
    pid=${desktop_pids[i]}
    name=$(cat "/proc/$pid/comm" 2>/dev/null) || name=
    started=$SECONDS
    kill "$pid" 2>/dev/null || true
    # A part that does not heed SIGTERM is killed after 10 s, so that the test's end never waits
    # on it (the watchdog's output is not the test's: ctest would wait for it to close).
    (sleep 10 && kill -KILL "$pid") >/dev/null 2>&1 &
    watchdog=$!
    wait "$pid" 2>/dev/null || true
    pkill -P "$watchdog" 2>/dev/null || true
    kill "$watchdog" 2>/dev/null || true
    wait "$watchdog" 2>/dev/null || true
    ((SECONDS - started < 10)) || echo "desktop_stop: $name ($pid) did not end on SIGTERM: killed after 10 s" >&2
    # Not the script's own child (a part of a session): gone once its parent has reaped it,
    # before that parent is stopped (a part left to init would stay a zombie here).
    for ((tries = 0; tries < 100; tries++)); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  done
  desktop_pids=()
}
trap 'status=$?; desktop_stop; rm -rf "$desktop_dir" "${desktop_extra_dirs[@]}"; exit $status' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_until SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; false on timeout.
# On a machine with more work than processors every step of a test takes longer: a wait's bound
# catches what never comes, so it stretches with the load (up to four times; the load average
# over a minute against the processors). The timing tests keep their bounds: they run ahead of
# the rest at a raised priority.
desktop_processors=$(nproc)
busy_machine_factor() {
  [ -z "${VORLENDAZE_TIMING:-}" ] || { echo 1; return; }
  local load _
  read -r load _ </proc/loadavg
  local factor=$(((${load%.*} + desktop_processors - 1) / desktop_processors))
  echo $((factor < 1 ? 1 : factor > 4 ? 4 : factor))
}

wait_until() {
  local deadline=$((SECONDS + $1 * $(busy_machine_factor)))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# private_bus_start SOCKET: a D-Bus bus of the test's own at SOCKET that starts no services on
# demand (a desktop's helpers would outlive the test).
private_bus_start() {
  local config=$desktop_dir/bus-${1##*/}.conf
  cat >"$config" <<XML
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
XML
  dbus-daemon --nofork --config-file="$config" >>"$desktop_dir/bus.log" 2>&1 &
  desktop_pids+=($!)
}
