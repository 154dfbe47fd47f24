#!/usr/bin/env bash
# `cpack -G DEB`: a package of the project's version holding exactly the files of
# installed_files.txt under /usr, its run-time dependencies worked out by dpkg-shlibdeps, clean
# for lintian, with a valid AppStream entry (appstreamcli, offline) and MATE theme entry;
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
source "$here/package_support.sh"
if package_installed; then
  echo "SKIP: a vorlendaze package is installed on this machine already; left as it is"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vorlendaze-package.XXXXXX")
trap 'status=$?; remove_package_on_exit; rm -rf "$work"; exit $status' EXIT

make_package "$build" "$work"
[ "$(dpkg-deb -f "$deb" Package)" = vorlendaze ] || fail "package name $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libx11-6 libxext6 libxrandr2; do
  [[ ", $depends," == *", $library"[\ ,]* ]] || fail "no dependency on $library: $depends"
done

# Debian's own checker finds nothing to warn of; the AppStream entry, the MATE theme's entry and
# the changelog are valid and name this version.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian"; }
mkdir "$work/tree"
dpkg-deb -x "$deb" "$work/tree"
metainfo=$(ls "$work"/tree/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log" >&2; fail "appstreamcli validate"; }
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream entry has no release $version"
valid_entry "$work/tree/usr/share/applications/screensavers/vorlendaze.desktop" ||
  fail "the MATE theme's entry is not a valid desktop entry"
[ "$(gzip -dc "$work/tree/usr/share/doc/vorlendaze/changelog.gz" | head -n1)" = "vorlendaze ($version) unstable; urgency=medium" ] ||
  fail "the changelog's newest entry is not $version"

expected=$(sed 's|^|/usr/|; s| -> \.\./| -> ../|' "$here/installed_files.txt" | sort)
listed=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); if ($7 == "->") print $6 " -> " $8; else print $6}' | sort)
diff <(echo "$expected") <(echo "$listed") || fail "the package's files differ from installed_files.txt"

install_package
dpkg-query -W -f='${Status} ${Version}\n' vorlendaze | grep -qx "install ok installed $version" || fail "not installed"
[ "$(readlink -f /usr/bin/vorlendaze)" = /usr/libexec/vorlendaze/vorlendaze ] || fail "/usr/bin/vorlendaze"
status=0
env -u DISPLAY /usr/libexec/xscreensaver/vorlendaze --root 2>"$work/err" || status=$?
[ $status -eq 1 ] && grep -q "cannot open display" "$work/err" || fail "the installed program: status $status, $(cat "$work/err")"

remove_package
dpkg-query -W -f='${Status}' vorlendaze 2>/dev/null | grep -q "ok installed" && fail "still installed"
while read -r path _; do
  [ ! -e "/usr/$path" ] && [ ! -L "/usr/$path" ] || fail "/usr/$path is left behind"
done <"$here/installed_files.txt"
[ ! -e /usr/libexec/vorlendaze ] || fail "/usr/libexec/vorlendaze is left behind"
echo "PASS: package $version ($depends)"
