#!/usr/bin/env bash
# `cpack -G DEB`: a package of the project's version holding exactly the files of
# installed_files.txt under /usr, its run-time dependencies worked out by dpkg-shlibdeps;
# `dpkg -i` installs it and the program runs, `dpkg -r` takes every file away again. The
# machine is left as it was: nothing is done when the package is installed already, and a
# failure half-way still removes what the test installed.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
version=$2
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a package needs root"
  exit 77
fi
if dpkg-query -W -f='${Status}' vorlendaze 2>/dev/null | grep -q installed; then
  echo "SKIP: a vorlendaze package is installed on this machine already; left as it is"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlendaze-package.XXXXXX")
installed_by_us=false
trap 'status=$?; if $installed_by_us; then dpkg -r vorlendaze >/dev/null 2>&1 || true; fi; rm -rf "$work"; exit $status' EXIT

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/vorlendaze_*.deb)
[ "$(dpkg-deb -f "$deb" Package)" = vorlendaze ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libx11-6 libxext6 libxrandr2; do
  [[ ", $depends," == *", $library"[\ ,]* ]] || fail "no dependency on $library: $depends"
done

expected=$(sed 's|^|/usr/|; s| -> \.\./| -> ../|' "$here/installed_files.txt" | sort)
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); if ($7 == "->") print $6 " -> " $8; else print $6}' | sort)
diff <(echo "$expected") <(echo "$listed") || fail "the package's files differ from installed_files.txt"

# Another installer may hold dpkg's lock for a while.
dpkg_with_lock() {
  local attempt
  for attempt in $(seq 1 60); do
    if dpkg "$@" >"$work/dpkg.log" 2>&1; then return 0; fi
    grep -q "lock" "$work/dpkg.log" || { cat "$work/dpkg.log" >&2; return 1; }
    sleep 5
  done
  cat "$work/dpkg.log" >&2
  return 1
}
installed_by_us=true
dpkg_with_lock -i "$deb" || fail "dpkg -i failed"
dpkg-query -W -f='${Status} ${Version}\n' vorlendaze | grep -qx "install ok installed $version" || fail "not installed"
[ "$(readlink -f /usr/bin/vorlendaze)" = /usr/libexec/vorlendaze/vorlendaze ] || fail "/usr/bin/vorlendaze"
status=0
env -u DISPLAY /usr/libexec/xscreensaver/vorlendaze --root 2>"$work/err" || status=$?
[ $status -eq 1 ] && grep -q "cannot open display" "$work/err" || fail "the installed program: status $status, $(cat "$work/err")"

dpkg_with_lock -r vorlendaze || fail "dpkg -r failed"
installed_by_us=false
dpkg-query -W -f='${Status}' vorlendaze 2>/dev/null | grep -q "ok installed" && fail "still installed"
while read -r path _; do
  [ ! -e "/usr/$path" ] && [ ! -L "/usr/$path" ] || fail "/usr/$path is left behind"
done <"$here/installed_files.txt"
[ ! -e /usr/libexec/vorlendaze ] || fail "/usr/libexec/vorlendaze is left behind"
echo "PASS: package $version ($depends)"
