# The Debian package as the packaging tests make, check, install and remove it, sourced by their
# scripts after a `fail` is defined. Nothing is done to a machine that has a vorlendaze package
# installed already, and what a test installed is removed however it ends.
#   source tests/packaging/package_support.sh

package_installed() { dpkg-query -W -f='${Status}' vorlendaze 2>/dev/null | grep -q "ok installed"; }

# make_package BUILD_DIR FOLDER: `cpack -G DEB` of the build into FOLDER; its file in $deb.
make_package() {
  (cd "$2" && cpack -G DEB --config "$1/CPackConfig.cmake" -B "$2" >"$2/cpack.log" 2>&1) ||
    { cat "$2/cpack.log" >&2; fail "cpack failed"; }
  deb=$(ls "$2"/vorlendaze_*.deb)
}

# dpkg_with_lock ARGUMENTS...: dpkg, waiting while another installer holds dpkg's lock.
dpkg_with_lock() {
  local attempt log
  log=$(mktemp)
  for attempt in $(seq 1 60); do
    if dpkg "$@" >"$log" 2>&1; then rm -f "$log"; return 0; fi
    grep -q "lock" "$log" || break
    sleep 5
  done
  cat "$log" >&2
  rm -f "$log"
  return 1
}

# install_package / remove_package: dpkg -i "$deb" and dpkg -r, the latter also on the way out.
package_installed_by_us=false
install_package() {
  package_installed_by_us=true
  dpkg_with_lock -i "$deb" || fail "dpkg -i failed"
}
remove_package() {
  dpkg_with_lock -r vorlendaze || fail "dpkg -r failed"
  package_installed_by_us=false
}
remove_package_on_exit() { if $package_installed_by_us; then dpkg_with_lock -r vorlendaze >/dev/null 2>&1 || true; fi; }

# valid_entry FILE: desktop-file-validate finds no error in the desktop entry (its errors said;
# its hints, such as a screen-saver theme's lack of a main menu category, not).
valid_entry() { local said; said=$(desktop-file-validate "$1") || { echo "$said" >&2; return 1; }; }
