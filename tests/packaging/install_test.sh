#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: exactly the files of installed_files.txt (links as
# relative links), a settings entry XScreenSaver can read, a manual page without warnings,
# and a program that, started through either link, finds the picture beside its real path.
#   install_test.sh BUILD_DIR PREVIEW_HOST
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../x11/x11_desktop.sh"
build=$1
preview_host=$2
prefix=$desktop_dir/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
listing=$(cd "$prefix" && find . -mindepth 1 \( -type l -printf '%P -> %l\n' \) -o \( ! -type d -printf '%P\n' \) | sort)
diff <(sort "$here/installed_files.txt") <(echo "$listing") || fail "installed files differ from installed_files.txt"

python3 - "$prefix/share/xscreensaver/config/vorlendaze.xml" <<'PY' || fail "the settings entry is not what XScreenSaver reads"
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == 'screensaver' and root.get('name') == 'vorlendaze', root.attrib
assert [c.get('arg') for c in root.iter('command')] == ['--root']
files = list(root.iter('file'))
assert len(files) == 1 and files[0].get('arg') == '--picture %', [f.attrib for f in files]
assert root.find('_description').text.strip()
PY
manual=$prefix/share/man/man6/vorlendaze.6.gz
warnings=$(gzip -dc "$manual" | groff -man -ww -z 2>&1)
[ -z "$warnings" ] || fail "manual page: $warnings"
man -l -P cat "$manual" 2>/dev/null | grep -q -- "--window-id" || fail "manual page: no display modes"

desktop_start -screen 0 1280x800x24
"$preview_host" >"$desktop_dir/host.out" &
desktop_pids+=($!)
wait_until 10 test -s "$desktop_dir/host.out" || fail "the host window did not appear"
host=$(cat "$desktop_dir/host.out")
read -r hx hy < <(xwininfo -id "$host" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {print x, $4}')
# The middle of the host shows the middle of the picture: neither the host's black nor white.
middle() { import -window root -crop 1x1+$((hx + 200))+$((hy + 150)) -depth 8 rgb:- | od -An -tu1 | tr -s ' '; }
shows_picture() { local p; p=$(middle); [ "$p" != " 0 0 0" ] && [ "$p" != " 255 255 255" ]; }
shows_host() { [ "$(middle)" = " 0 0 0" ]; }
for link in bin/vorlendaze libexec/xscreensaver/vorlendaze; do
  "$prefix/$link" --window-id "$host" 2>"$desktop_dir/err" &
  pid=$!
  wait_until 20 shows_picture || { kill "$pid"; fail "$link: no picture in the host: $(cat "$desktop_dir/err")"; }
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  [ $status -eq 0 ] && [ ! -s "$desktop_dir/err" ] || fail "$link: status $status, $(cat "$desktop_dir/err")"
  wait_until 5 shows_host || fail "$link: its picture stays after it ended"
done

# Without the picture beside the real program, the error names the file it looked for there
# (and, in a host's window, stays there until the host ends the program).
mv "$prefix/libexec/vorlendaze/Screensaver.bmp" "$desktop_dir/"
"$prefix/bin/vorlendaze" --window-id "$host" 2>"$desktop_dir/err" &
pid=$!
named() { grep -qF "\"$prefix/libexec/vorlendaze/Screensaver.bmp\"" "$desktop_dir/err"; }
wait_until 10 named || { kill "$pid"; fail "missing picture: $(cat "$desktop_dir/err")"; }
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ $status -eq 0 ] || fail "missing picture: status $status after SIGTERM"
echo "PASS: install"
