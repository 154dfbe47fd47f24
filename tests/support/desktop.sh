# What the end-to-end scripts' throw-away desktops share, sourced by tests/x11/x11_desktop.sh and
# tests/wayland/wayland_desktop.sh: the processes they start (stopped, newest first, on exit),
# a folder of the test's own (removed on exit, with whatever is in desktop_extra_dirs), failing
# with a reason, and waiting for a condition.
#   desktop_dir_prefix=NAME source tests/support/desktop.sh

desktop_pids=()
desktop_dir=$(mktemp -d "${TMPDIR:-/tmp}/vorlendaze-${desktop_dir_prefix:-desktop}.XXXXXX")
desktop_extra_dirs=()

desktop_stop() {
  local pid
  for ((i = ${#desktop_pids[@]} - 1; i >= 0; i--)); do
    pid=${desktop_pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  desktop_pids=()
}
trap 'status=$?; desktop_stop; rm -rf "$desktop_dir" "${desktop_extra_dirs[@]}"; exit $status' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# wait_until SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds; false on timeout.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
