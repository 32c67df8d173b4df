#!/usr/bin/env bash
# The Windows installer under Wine: installed silently (/S), the game started from its
# installed place in another folder finds the demo world beside it and plays a recording
# to the farewell line, the Start menu holds its entry and the uninstaller's, and the
# uninstaller (/S) takes every file away again.
#   tests/windows/installer_test.sh INSTALLER.exe RECORDING
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 INSTALLER.exe RECORDING" >&2; exit 2; }
installer=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
recording=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
# A prefix of its own, so that no other run's files count.
export WINEPREFIX=$(dirname "$installer")/wine-installer WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
wineboot -i >/dev/null 2>&1 || true
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
program_files=$WINEPREFIX/drive_c/Program\ Files/Tarnbel
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Tarnbel

wine "$installer" /S >/dev/null 2>&1 || fail "the installer exited with $?"
wineserver -w
echo "installed: $(cd "$program_files" 2>/dev/null && ls | tr '\n' ' ')"
for f in tarnbel.exe tarnbel-assets.exe EDITOR.DAT SPRITELIB.DAT LICENSE.txt README.txt Uninstall.exe; do
  [ -f "$program_files/$f" ] || fail "$f is not installed in Program Files\\Tarnbel"
done
for f in Tarnbel.lnk Uninstall.lnk; do
  [ -f "$menu/$f" ] || fail "the Start menu has no $f: $(ls "$menu" 2>&1)"
done

# From another folder, with no --data: the world is found beside the installed executable.
mkdir -p "$WINEPREFIX/drive_c/elsewhere"
out=$(cd "$WINEPREFIX/drive_c/elsewhere" && wine 'C:\Program Files\Tarnbel\tarnbel.exe' --headless \
  --replay "Z:${recording//\//\\}" --frames 200 --screenshot '200:C:\elsewhere\shot.png' 2>&1) ||
  fail "the installed game exited with $?: $out"
[[ "$out" == *"Thank you for using Tarnbel"* ]] || fail "the installed game did not say farewell: $out"
[ -f "$WINEPREFIX/drive_c/elsewhere/shot.png" ] || fail "the installed game wrote no screenshot"

# The uninstaller copies itself away and runs from there; its files go once it is done.
wine 'C:\Program Files\Tarnbel\Uninstall.exe' /S >/dev/null 2>&1 || fail "the uninstaller exited with $?"
wineserver -w
for _ in $(seq 50); do [ -e "$program_files/tarnbel.exe" ] || break; sleep 0.2; done
left=$(find "$program_files" "$menu" 2>/dev/null || true)
[ -z "$left" ] || fail "the uninstaller left: $left"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "installer: installs, plays from its place and uninstalls"
