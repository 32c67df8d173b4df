#!/usr/bin/env bash
# The Windows installer under Wine: installed silently (/S) with the example worlds and the
# world file's description (the zip beside it holding the same), the game started from its
# installed place in another folder finds the demo world beside it and plays a recording
# to the farewell line, a world in %APPDATA%\Tarnbel plays in its place, each named on
# standard error, the Start menu holds its entry and the uninstaller's, and the uninstaller
# (/S) takes every file away again.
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
shipped=(tarnbel.exe tarnbel-assets.exe EDITOR.DAT SPRITELIB.DAT LICENSE.txt README.txt world-file.md
  worlds/lanterns/EDITOR.DAT worlds/lanterns/SPRITELIB.DAT worlds/lanterns/WORLD.DAT
  worlds/lanterns/world.tmx worlds/lanterns/tiles.tsx worlds/lanterns/tiles.png
  worlds/lanterns/sprites.png worlds/lanterns/world.song worlds/lanterns/world.tiled-project
  worlds/quest/EDITOR.DAT worlds/quest/SPRITELIB.DAT worlds/quest/WORLD.DAT worlds/quest/world.tmx
  worlds/quest/world.song worlds/quest/crypt.song worlds/quest/bells.song worlds/quest/sprites.png)
for f in "${shipped[@]}" Uninstall.exe; do
  [ -f "$program_files/$f" ] || fail "$f is not installed in Program Files\\Tarnbel"
done
# The zip beside the installer carries the same files.
zip=${installer%.exe}.zip
if [ -f "$zip" ]; then
  zipped=$(unzip -Z1 "$zip")
  for f in "${shipped[@]}"; do
    grep -qx "[^/]*/$f" <<<"$zipped" || fail "the zip holds no $f"
  done
fi
for f in Tarnbel.lnk Uninstall.lnk; do
  [ -f "$menu/$f" ] || fail "the Start menu has no $f: $(ls "$menu" 2>&1)"
done

# The installed game, started in an empty folder with the recording; its screenshot of frame
# 200 in C:\elsewhere\NAME.png, standard output and error in OUT.
elsewhere=$WINEPREFIX/drive_c/elsewhere
mkdir -p "$elsewhere"
play() {
  local name=$1
  shift
  OUT=$(cd "$elsewhere" && wine 'C:\Program Files\Tarnbel\tarnbel.exe' --headless \
    --replay "Z:${recording//\//\\}" --frames 200 --screenshot "200:C:\\elsewhere\\$name.png" "$@" 2>&1) ||
    fail "the installed game ($name) exited with $?: $OUT"
  [[ "$OUT" == *"Thank you for using Tarnbel"* ]] || fail "the installed game ($name) did not say farewell: $OUT"
  [ -f "$elsewhere/$name.png" ] || fail "the installed game ($name) wrote no screenshot"
}
playing="the first data folder that holds EDITOR.DAT"
# With no --data: the demo, found beside the installed executable, and named.
play demo
[[ "$OUT" == *"tarnbel: playing the world in C:\Program Files\Tarnbel, $playing"* ]] ||
  fail "the installed game did not name the folder of its demo: $OUT"
# A world in the player's own %APPDATA%\Tarnbel plays in place of the demo beside the game,
# and is named: the example Lanterns, copied there.
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata_unix=$(winepath -u "$appdata" 2>/dev/null)
if [ -z "$appdata" ] || [ ! -d "$appdata_unix" ]; then
  fail "Wine gives no %APPDATA% folder: '$appdata'"
else
  mkdir -p "$appdata_unix/Tarnbel"
  cp "$program_files"/worlds/lanterns/*.DAT "$appdata_unix/Tarnbel/"
  play appdata
  [[ "$OUT" == *"tarnbel: playing the world in $appdata\Tarnbel, $playing"* ]] ||
    fail "the game did not name %APPDATA%\\Tarnbel ($appdata\\Tarnbel) as the folder it played: $OUT"
  play lanterns --data 'C:\Program Files\Tarnbel\worlds\lanterns'
  [[ "$OUT" != *"playing the world in"* ]] || fail "a folder given with --data was named: $OUT"
  cmp -s "$elsewhere/appdata.png" "$elsewhere/lanterns.png" ||
    fail "the world in %APPDATA%\\Tarnbel did not play as the installed Lanterns do"
  ! cmp -s "$elsewhere/appdata.png" "$elsewhere/demo.png" ||
    fail "the demo played, not the world in %APPDATA%\\Tarnbel"
  rm -rf "${appdata_unix:?}/Tarnbel"
fi

# The uninstaller copies itself away and runs from there; its files go once it is done.
wine 'C:\Program Files\Tarnbel\Uninstall.exe' /S >/dev/null 2>&1 || fail "the uninstaller exited with $?"
wineserver -w
for _ in $(seq 50); do [ -e "$program_files/tarnbel.exe" ] || break; sleep 0.2; done
left=$(find "$program_files" "$menu" 2>/dev/null || true)
[ -z "$left" ] || fail "the uninstaller left: $left"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "installer: installs, plays from its place and uninstalls"
