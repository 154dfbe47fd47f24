#!/usr/bin/env bash
# The setup program end to end under Wine: silent installs, upgrades and uninstalls of
# BUILD_DIR/Vorlendaze-<version>-setup.exe in a 64-bit prefix of its own, made afresh for each
# run (BUILD_DIR/wineprefix-setup, no other program in it, so that `wineserver -w` waits for the
# uninstaller's copy of itself), with Wine's virtual desktop on a private Xvfb, screenshotted to
# see the installed saver show its picture. Another version to upgrade to is made here with
# makensis from the same script, shipping another sample picture. Before the first install and
# after the last uninstall, the drive and the registry are compared: nothing of ours is left.
#   setup_e2e.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/Vorlendaze-$version-setup.exe
[ -f "$setup" ] || { echo "no $setup" >&2; exit 1; }
work=$build/setup-e2e
rm -rf "$work"
mkdir -p "$work"
log=$build/wine-setup.log
: >"$log"
pictures() { python3 "$here/setup_pictures.py" "$@"; }
winpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }  # Z:\ is Wine's view of the Unix root

failures=0 passes=0
fail() { echo "FAIL - $scenario: $*"; ok=0; }
begin() { scenario=$1; ok=1; }
end() { if ((ok)); then echo "ok   - $scenario"; passes=$((passes + 1)); else failures=$((failures + 1)); fi; }

# --- the prefix, the desktop, and what the drive and the registry hold before -------------------
source "$here/wine_desktop.sh"
export WINEPREFIX=$build/wineprefix-setup
wine_desktop_environment
wine_desktop_xvfb "$log" || exit 1
trap wine_desktop_stop EXIT
rm -rf "$WINEPREFIX"
timeout 300 wineboot -i >>"$log" 2>&1
wine_desktop_settings "$log"
timeout 120 wineserver -w

drive=$WINEPREFIX/drive_c
sys=$drive/windows/system32
dir="$drive/Program Files/Vorlendaze"
desktop='HKCU\Control Panel\Desktop'
entry='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vorlendaze'
ours='HKLM\Software\Vorlendaze'

snapshot() {  # snapshot NAME: every path under drive_c, and the registry's two hives, exported
  (cd "$drive" && find . -printf '%y %p\n' | LC_ALL=C sort) >"$work/$1.files"
  timeout 120 wine reg export HKLM "$(winpath "$work/$1.hklm.reg")" /y >>"$log" 2>&1
  timeout 120 wine reg export HKCU "$(winpath "$work/$1.hkcu.reg")" /y >>"$log" 2>&1
  timeout 120 wineserver -w
}
snapshot before

# The values of our keys and of the user's desktop, as `reg query` lists them, in one Wine run.
printf '@echo off\r\necho [%s]\r\nreg query "%s"\r\necho [%s]\r\nreg query "%s"\r\necho [%s]\r\nreg query "%s"\r\n' \
  "$desktop" "$desktop" "$entry" "$entry" "$ours" "$ours" >"$work/query.bat"
read_registry() {  # read again when it lacks the user's desktop key, which is always there
  local i
  for i in 1 2 3; do
    timeout 120 wine cmd /c "$(winpath "$work/query.bat")" 2>>"$log" | tr -d '\r' >"$work/registry.txt"
    key_exists "$desktop" && return 0
    { echo "== a registry read without $desktop:"; cat "$work/registry.txt"; } >>"$log"
  done
}
value() {  # value KEY NAME: its data, or <absent>
  awk -F'    ' -v key="[$1]" -v name="$2" '
    /^\[/ { inside = ($0 == key); next }
    inside && NF >= 4 && tolower($2) == tolower(name) { print $4; found = 1; exit }
    END { if (!found) print "<absent>" }' "$work/registry.txt"
}
key_exists() {  # key_exists KEY: reg query listed it
  awk -v key="[$1]" '/^\[/ { inside = ($0 == key); next } inside && /^HKEY_/ { found = 1 }
    END { exit !found }' "$work/registry.txt"
}
expect_value() {  # expect_value KEY NAME DATA
  local got
  got=$(value "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 $2: wanted '$3', got '$got'"
}
set_value() {  # set_value KEY NAME DATA: as the user's own settings would
  timeout 120 wine reg add "$1" /v "$2" /d "$3" /f >>"$log" 2>&1 || fail "reg add $1 $2"
}

put_value() {  # put_value NAME DATA: the user's desktop value as given, <absent> deleting it
  if [ "$2" = "<absent>" ]; then
    timeout 120 wine reg delete "$desktop" /v "$1" /f >>"$log" 2>&1
  else
    set_value "$desktop" "$1" "$2"
  fi
}

install() {  # install SETUP ARGUMENTS...: silent; its exit status in $status, the registry read
  timeout 300 wine "$1" /S "${@:2}" >>"$log" 2>&1
  status=$?
  read_registry
}
uninstall() {  # the uninstaller returns at once; its copy in the temporary folder does the work
  timeout 120 wine 'C:\Program Files\Vorlendaze\Uninstall.exe' /S >>"$log" 2>&1
  status=$?
  timeout 120 wineserver -w
  read_registry
}

expect_installed() {  # expect_installed VERSION: the files and the entry
  cmp -s "$sys/Vorlendaze.scr" "$build/bin/Vorlendaze.scr" || fail "system32\\Vorlendaze.scr is not the build's"
  # docs/windows.md as Notepad reads it: a UTF-8 byte-order mark, CR LF line ends.
  cmp -s "$dir/README.txt" <(printf '\xef\xbb\xbf'; sed 's/$/\r/' "$root/docs/windows.md") ||
    fail "no README.txt, docs/windows.md with a BOM and CR LF"
  cmp -s "$dir/LICENSE.txt" "$root/LICENSE" || fail "no LICENSE.txt"
  [ -f "$dir/Uninstall.exe" ] || fail "no Uninstall.exe"
  local uninstaller='C:\Program Files\Vorlendaze\Uninstall.exe' row
  for row in "DisplayName|Vorlendaze" "DisplayVersion|$1" "Publisher|the Vorlendaze authors" \
    "DisplayIcon|$uninstaller,0" "UninstallString|\"$uninstaller\"" \
    "QuietUninstallString|\"$uninstaller\" /S" "NoModify|0x1" "NoRepair|0x1"; do
    expect_value "$entry" "${row%%|*}" "${row#*|}"
  done
  local size least
  size=$(value "$entry" EstimatedSize)
  least=$((($(stat -c %s "$sys/Vorlendaze.scr") + $(stat -c %s "$build/bin/Screensaver.bmp")) / 1024))
  [[ $size == 0x* ]] && ((size >= least && size <= least + 256)) ||
    fail "EstimatedSize $size, not the ${least} KiB of the two files"
}
expect_chosen() {
  expect_value "$desktop" SCRNSAVE.EXE 'C:\windows\system32\Vorlendaze.scr'
  expect_value "$desktop" ScreenSaveActive 1
}
expect_removed() {  # everything the setup program installed, but the picture, is gone
  [ ! -e "$sys/Vorlendaze.scr" ] || fail "system32\\Vorlendaze.scr left"
  [ ! -e "$dir" ] || fail "Program Files\\Vorlendaze left: $(ls "$dir" | tr '\n' ' ')"
  ! key_exists "$entry" || fail "the Programs and Features entry left"
  ! key_exists "$ours" || fail "$ours left"
}
expect_picture() {  # expect_picture NAME FILE | expect_picture NAME absent
  if [ "$2" = absent ]; then
    [ ! -e "$sys/Screensaver.bmp" ] || fail "$1: system32\\Screensaver.bmp left"
  else
    cmp -s "$sys/Screensaver.bmp" "$2" || fail "$1: system32\\Screensaver.bmp is not $(basename "$2")"
  fi
}
expect_shown() {  # expect_shown PICTURE: the installed saver, started as Windows starts it, shows it
  xdotool mousemove 10 10  # where it stays: the saver ends when the pointer moves
  wine 'C:\windows\system32\Vorlendaze.scr' /s >>"$log" 2>&1 &
  local saver=$! i seen=0
  for i in $(seq 60); do
    kill -0 "$saver" 2>/dev/null || break
    if import -window root -depth 8 "$work/shot.ppm" 2>>"$log" &&
      pictures shown "$work/shot.ppm" "$1" >"$work/shown.txt"; then
      seen=1
      break
    fi
    sleep 0.5
  done
  cp "$work/shot.ppm" "$work/shot-$(basename "$1" .bmp).ppm" 2>/dev/null
  if ! kill -0 "$saver" 2>/dev/null; then
    wait "$saver"
    fail "the saver ended by itself (status $?) before it showed $(basename "$1")"
    return
  fi
  ((seen)) || fail "the screen does not show $(basename "$1"): $(head -n2 "$work/shown.txt" | tr '\n' ';')"
  xdotool key Escape
  for i in $(seq 60); do kill -0 "$saver" 2>/dev/null || break; sleep 0.5; done
  kill -0 "$saver" 2>/dev/null && { fail "the saver did not end on Escape"; kill "$saver"; }
  wait "$saver" 2>/dev/null
}

# Pictures: the build's sample, the next version's, a user's, another program's.
sample=$build/bin/Screensaver.bmp
pictures write "$work/next-sample.bmp" 800 600 1
pictures write "$work/users.bmp" 700 500 2
pictures write "$work/another-programs.bmp" 640 480 3
mkdir -p "$work/my pictures"
pictures write "$work/my pictures/chosen.bmp" 900 640 4
next_version=$(awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }' <<<"$version")
next_setup=$work/Vorlendaze-$next_version-setup.exe
makensis -V1 -NOCD -DVERSION="$next_version" -DSCR="$build/bin/Vorlendaze.scr" \
  -DBMP="$work/next-sample.bmp" -DREADME="$build/packaging/windows/README.txt" -DLICENSE="$root/LICENSE" \
  -DPICTURE_CHECK="$build/bin/picture_check.exe" -DOUTFILE="$next_setup" "$root/packaging/windows/vorlendaze.nsi" >>"$log" 2>&1 ||
  { echo "makensis could not make $next_setup" >&2; exit 1; }

# --- a silent install, what it shows, a reinstall over it, its uninstall -------------------------
read_registry
saver_before=$(value "$desktop" SCRNSAVE.EXE) active_before=$(value "$desktop" ScreenSaveActive)
begin "silent install: status 0, the files, the saver chosen, the Programs and Features entry"
install "$setup"
[ "$status" = 0 ] || fail "status $status"
expect_installed "$version"
expect_picture "sample" "$sample"
expect_chosen
record=$(value "$ours" Picture)
[ "$record" = "$(stat -c %s "$sample"):$(python3 -c "import zlib, sys; print('%08X' % zlib.crc32(open(sys.argv[1], 'rb').read()))" "$sample")" ] ||
  fail "the record of the picture installed is '$record'"
end

begin "the installed saver (system32\\Vorlendaze.scr /s) shows the sample picture beside it"
expect_shown "$sample"
end

begin "reinstall over the install: status 0, the same files and entry"
install "$setup"
[ "$status" = 0 ] || fail "status $status"
expect_installed "$version"
expect_picture "sample" "$sample"
expect_chosen
[ "$(value "$ours" Picture)" = "$record" ] || fail "the record changed: $(value "$ours" Picture)"
end

begin "silent uninstall: nothing installed left, the user's screen saver as before the install"
uninstall
expect_removed
expect_picture "the sample" absent
expect_value "$desktop" SCRNSAVE.EXE "$saver_before"
expect_value "$desktop" ScreenSaveActive "$active_before"
end

# --- the screen saver chosen before: back after the uninstall, whatever it was -----------------
# saver, active: SCRNSAVE.EXE and ScreenSaveActive before the install (<absent>: no such value);
# arguments: the install's; chosen_saver, chosen_active: the values after the install
while IFS='|' read -r name saver active arguments chosen_saver chosen_active; do
  [ -n "$name" ] || continue
  begin "$name"
  put_value SCRNSAVE.EXE "$saver"
  put_value ScreenSaveActive "$active"
  install "$setup" $arguments
  [ "$status" = 0 ] || fail "install: status $status"
  expect_value "$desktop" SCRNSAVE.EXE "$chosen_saver"
  expect_value "$desktop" ScreenSaveActive "$chosen_active"
  install "$setup" $arguments  # a reinstall keeps the first record, not Vorlendaze
  uninstall
  expect_removed
  expect_value "$desktop" SCRNSAVE.EXE "$saver"
  expect_value "$desktop" ScreenSaveActive "$active"
  end
done <<EOF
another saver chosen before: chosen again after the uninstall|C:\windows\system32\Bubbles.scr|1||C:\windows\system32\Vorlendaze.scr|1
no saver and no ScreenSaveActive before: both absent again after the uninstall|<absent>|<absent>||C:\windows\system32\Vorlendaze.scr|1
another saver, switched off: as it was after the uninstall|C:\windows\system32\Bubbles.scr|0||C:\windows\system32\Vorlendaze.scr|1
/NOSELECT: installed without choosing Vorlendaze, the user's choice untouched|C:\windows\system32\Bubbles.scr|1|/NOSELECT|C:\windows\system32\Bubbles.scr|1
EOF
put_value SCRNSAVE.EXE "$saver_before"
put_value ScreenSaveActive "$active_before"

# --- the picture, and the saver chosen since, over an install, an upgrade and the uninstall ------
# before:        a Screensaver.bmp in system32 before the first install (another program's), or none
# arguments:     the first install's
# since:         what the user does after it: put a picture of their own in place, or nothing
# installed, upgraded, removed: the Screensaver.bmp after the first install, the upgrade to the
#                next version and the uninstall
# chosen:        SCRNSAVE.EXE before the uninstall: ours (long or short name, as written or not),
#                or another saver; the uninstall clears only ours
short_name() {  # Wine's 8.3 name of system32\Vorlendaze.scr
  local name
  name=$(timeout 60 wine cmd /c dir /x 'C:\windows\system32\Vorlendaze.scr' 2>>"$log" |
    tr -d '\r' | awk '/Vorlendaze\.scr$/ { print $(NF - 1) }')
  printf 'C:\\windows\\system32\\%s' "$name"
}
while IFS='|' read -r name before arguments since installed upgraded removed chosen; do
  [ -n "$name" ] || continue
  begin "$name"
  put_value SCRNSAVE.EXE "$saver_before"  # the user's choice as before the first install
  put_value ScreenSaveActive "$active_before"
  [ "$before" = none ] || cp "$work/$before" "$sys/Screensaver.bmp"
  install "$setup" ${arguments:+"$arguments"}  # one argument, spaces and all
  [ "$status" = 0 ] || fail "install: status $status"
  expect_chosen
  expect_picture "after the install" "$installed"
  [ "$before" = none ] || expect_shown "$work/$before"
  [ "$since" = none ] || cp "$work/$since" "$sys/Screensaver.bmp"
  install "$next_setup"
  [ "$status" = 0 ] || fail "upgrade: status $status"
  expect_value "$entry" DisplayVersion "$next_version"
  expect_picture "after the upgrade" "$upgraded"
  case $chosen in
    ours) ;;
    short) set_value "$desktop" SCRNSAVE.EXE "$(short_name)" ;;
    capitals) set_value "$desktop" SCRNSAVE.EXE 'C:\WINDOWS\SYSTEM32\VORLENDAZE.SCR' ;;
    other) set_value "$desktop" SCRNSAVE.EXE 'C:\windows\system32\Mystify.scr' ;;
  esac
  uninstall
  expect_removed
  expect_picture "after the uninstall" "$removed"
  if [ "$chosen" = other ]; then
    expect_value "$desktop" SCRNSAVE.EXE 'C:\windows\system32\Mystify.scr'
    expect_value "$desktop" ScreenSaveActive 1
  else
    expect_value "$desktop" SCRNSAVE.EXE "$saver_before"
    expect_value "$desktop" ScreenSaveActive "$active_before"
  fi
  rm -f "$sys/Screensaver.bmp"  # the user's or the other program's, which the test put there
  end
done <<EOF
the sample, upgraded to the next one; the saver chosen by its short name|none||none|$sample|$work/next-sample.bmp|absent|short
a user's own picture put in place: kept by the upgrade and the uninstall|none||users.bmp|$sample|$work/users.bmp|$work/users.bmp|ours
another program's picture, there before: neither overwritten nor removed; another saver chosen since stays|another-programs.bmp||none|$work/another-programs.bmp|$work/another-programs.bmp|$work/another-programs.bmp|other
a picture chosen in the setup program (/PICTURE=, a path with a space): copied into place, kept; the saver named in capitals|none|/PICTURE=$(winpath "$work/my pictures/chosen.bmp")|none|$work/my pictures/chosen.bmp|$work/my pictures/chosen.bmp|$work/my pictures/chosen.bmp|capitals
EOF

# --- failures: status not 0, nothing installed ----------------------------------------------------
{ printf 'BM'; head -c 4000 /dev/urandom; } >"$work/random.bmp"
head -c 30000 "$work/users.bmp" >"$work/truncated.bmp"
while IFS='|' read -r name arguments; do
  [ -n "$name" ] || continue
  begin "fails with status not 0, installing nothing: $name"
  [[ $name == *folder* ]] && mkdir "$sys/Vorlendaze.scr"
  install "$setup" ${arguments:+"$arguments"}
  [ "$status" != 0 ] || fail "status 0"
  [ ! -e "$dir" ] || fail "Program Files\\Vorlendaze made"
  [ ! -e "$sys/Screensaver.bmp" ] || fail "system32\\Screensaver.bmp made"
  ! key_exists "$entry" || fail "the Programs and Features entry made"
  [[ $name == *folder* ]] && rmdir "$sys/Vorlendaze.scr"
  [ ! -e "$sys/Vorlendaze.scr" ] || fail "system32\\Vorlendaze.scr made"
  end
done <<EOF
a /PICTURE= that is no BMP|/PICTURE=$(winpath "$root/LICENSE")
a /PICTURE= of "BM" and random bytes, refused by the saver's own reader|/PICTURE=$(winpath "$work/random.bmp")
a /PICTURE= cut short, refused by the saver's own reader|/PICTURE=$(winpath "$work/truncated.bmp")
a /PICTURE= that does not exist|/PICTURE=$(winpath "$work/none.bmp")
a folder where Vorlendaze.scr goes|
EOF

# --- the folder: of its own, or refused; the folders made for it go on uninstall ------------------
# /D= as Windows users pass it: last, unquoted, spaces and all (a batch file keeps it so).
install_into() {  # install_into FOLDER: a silent install with /D=FOLDER
  printf '@"%s" /S /D=%s\r\n@exit /b %%errorlevel%%\r\n' "$(winpath "$setup")" "$1" >"$work/into.bat"
  timeout 300 wine cmd /c "$(winpath "$work/into.bat")" >>"$log" 2>&1
  status=$?
  read_registry
}
begin "/D= a folder with the user's own files: refused (status 2), their README.txt untouched"
mkdir -p "$drive/Tools/Own"
printf 'my notes\n' >"$drive/Tools/Own/README.txt"
install_into 'C:\Tools\Own'
[ "$status" = 2 ] || fail "status $status"
[ "$(cat "$drive/Tools/Own/README.txt")" = "my notes" ] || fail "README.txt changed"
[ ! -e "$sys/Vorlendaze.scr" ] || fail "system32\\Vorlendaze.scr made"
! key_exists "$entry" || fail "the Programs and Features entry made"
rm -rf "$drive/Tools"
end

begin "/D= a new folder three levels down: installed there; the uninstall removes every folder it made"
install_into 'C:\Tools\My Savers\Vorl'
[ "$status" = 0 ] || fail "status $status"
[ -f "$drive/Tools/My Savers/Vorl/Uninstall.exe" ] || fail "no Uninstall.exe in C:\\Tools\\My Savers\\Vorl"
timeout 120 wine 'C:\Tools\My Savers\Vorl\Uninstall.exe' /S >>"$log" 2>&1
timeout 120 wineserver -w
read_registry
expect_removed
[ ! -e "$drive/Tools" ] || fail "left: $(cd "$drive" && find Tools | tr '\n' ' ')"
end

begin "/PICTURE= naming the sample in place: still the sample, removed by the uninstall"
install "$setup"
install "$setup" "/PICTURE=C:\\windows\\system32\\Screensaver.bmp"
[ "$status" = 0 ] || fail "status $status"
[ "$(value "$ours" Picture)" = "$record" ] || fail "the record of the sample: '$(value "$ours" Picture)'"
uninstall
expect_removed
expect_picture "the sample" absent
end

begin "a downgrade: refused silently (status 2, the newer one kept), done with /DOWNGRADE"
install "$next_setup"
install "$setup"
[ "$status" = 2 ] || fail "status $status"
expect_value "$entry" DisplayVersion "$next_version"
install "$setup" /DOWNGRADE
[ "$status" = 0 ] || fail "with /DOWNGRADE: status $status"
expect_value "$entry" DisplayVersion "$version"
expect_installed "$version"
uninstall
expect_removed
end
put_value SCRNSAVE.EXE "$saver_before"
put_value ScreenSaveActive "$active_before"

# --- nothing of ours left ---------------------------------------------------------------------------
# The uninstallers' copies of themselves in the temporary folder are deleted, with their folders,
# when Windows next starts: so does Wine, at the start of its next session.
begin "the drive and the registry after the uninstalls and a restart: nothing of ours left"
timeout 120 wineserver -w
timeout 120 wineboot -r >>"$log" 2>&1
timeout 120 wineserver -w
snapshot after
ourselves='vorlendaze|screensaver\.bmp|~nsu|nsis'
added=$(LC_ALL=C comm -13 "$work/before.files" "$work/after.files")
[ -z "$added" ] || fail "left on the drive: $(head -n5 <<<"$added" | tr '\n' ' ')"
missing=$(LC_ALL=C comm -23 "$work/before.files" "$work/after.files")
[ -z "$missing" ] || fail "gone from the drive: $(head -n5 <<<"$missing" | tr '\n' ' ')"
for hive in hklm hkcu; do
  diff <(iconv -f UTF-16LE -t UTF-8 "$work/before.$hive.reg" | tr -d '\r') \
    <(iconv -f UTF-16LE -t UTF-8 "$work/after.$hive.reg" | tr -d '\r') >"$work/$hive.diff"
  if grep -E '^[<>]' "$work/$hive.diff" | grep -Eiq "$ourselves"; then
    fail "the registry ($hive) still names us: $(grep -E '^[<>]' "$work/$hive.diff" | grep -Ei "$ourselves" | head -n3 | tr '\n' ' ')"
  fi
  echo "     $hive: $(grep -cE '^[<>]' "$work/$hive.diff") other lines changed ($work/$hive.diff)"
done
end

echo "setup: $passes passed, $failures failed"
if ((failures > 0)); then
  echo "$failures setup end-to-end check(s) failed (Wine log: $log)"
  exit 1
fi
echo "All setup end-to-end scenarios passed."
