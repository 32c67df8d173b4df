#!/usr/bin/env bash
# The Windows build under Wine against the Linux build: the golden recordings replayed
# headless write the same screenshots, WAV, OPL log and VGM, byte for byte, and clips that
# decode to the same frames and sound; the asset tool packs the demo's sources to the same
# bytes; the window opens under Xvfb, takes keys from xdotool and ends on Escape with the
# farewell line and exit code 0; started with a console of its own, a game that cannot start
# waits in a message box; tests/windows/watch_test.sh reloads a world on its saves with --watch;
# tests/windows/files_test.sh checks names in other languages, names
# Windows takes for one file, long paths and attributes. Every path given to the Windows
# programs is a Windows one, with a drive letter and backslashes, and a recording is also
# replayed with CR LF line ends.
#   tests/windows/windows_test.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 LINUX_BUILD WINDOWS_BUILD" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(cd "$1" && pwd) windows=$(cd "$2" && pwd)
game=$linux/src/app/tarnbel
game_exe=$windows/src/app/tarnbel.exe assets_exe=$windows/tools/tarnbel-assets.exe
scratch=$(mktemp -d)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
. "$root/tests/windows/wine_common.sh"

# One X server for every run: Wine's desktop process, started with the prefix's first
# program, keeps the display it found then.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
read -r _ xvfb <&3
read -r display <&3
export DISPLAY=:$display
wineserver -w  # the build's own runs of the asset tool, with no display, are over
wineboot -i >/dev/null 2>&1 || true

echo "-- golden recordings: the same files on Windows"
for recording in "$root"/tests/golden/*.txt; do
  name=$(basename "$recording" .txt)
  spec=$(sed -n 's/^# golden //p' "$recording")
  world=$(sed -n 's/.*world=\([a-z]*\).*/\1/p' <<<"$spec")
  frames=$(sed -n 's/.*frames=\([0-9]*\).*/\1/p' <<<"$spec")
  shots=$(sed -n 's/.*shots=\([0-9,]*\).*/\1/p' <<<"$spec")
  data=$linux/data
  [ "$world" = demo ] || [ "$world" = walled ] || data=$linux/worlds/$world
  if [ "$world" = walled ]; then
    data=$scratch/$name-data
    mkdir -p "$data"
    "$linux/tests/tarnbel-test-level" "$data" >/dev/null
    "$linux/tests/tarnbel-test-sprites" "$data" >/dev/null
  fi
  mkdir -p "$scratch/$name/linux" "$scratch/$name/windows" "$scratch/$name/crlf"
  # The recording with CR LF line ends, as a Windows editor saves it.
  sed 's/$/\r/' "$recording" >"$scratch/$name/crlf.txt"
  for side in linux windows crlf; do
    dir=$scratch/$name/$side
    if [ $side = linux ]; then
      args=(--headless --data "$data" --replay "$recording" --frames "$frames")
      for s in ${shots//,/ }; do args+=(--screenshot "$s:$dir/frame-$s.png"); done
      args+=(--wav "$dir/music.wav" --opl-log "$dir/opl.txt" --vgm "$dir/music.vgm")
      OUT=$("$game" "${args[@]}") && STATUS=0 || STATUS=$?
    else
      replay=$recording
      [ $side = crlf ] && replay=$scratch/$name/crlf.txt
      args=(--headless --data "$(win "$data")" --replay "$(win "$replay")" --frames "$frames")
      for s in ${shots//,/ }; do args+=(--screenshot "$s:$(win "$dir/frame-$s.png")"); done
      args+=(--wav "$(win "$dir/music.wav")" --opl-log "$(win "$dir/opl.txt")" --vgm "$(win "$dir/music.vgm")")
      wine_run "$game_exe" "${args[@]}"
    fi
    [ "$STATUS" -eq 0 ] || fail "$name ($side): exit code $STATUS"
    [ "$OUT" = "$farewell" ] || fail "$name ($side): standard output '$OUT', not the farewell line"
  done
  for side in windows crlf; do
    for f in "$scratch/$name/linux"/*; do
      other=$scratch/$name/$side/$(basename "$f")
      cmp -s "$f" "$other" || fail "$name ($side): $(basename "$f") differs from the Linux build's"
    done
  done
  echo "$name: $(ls "$scratch/$name/linux" | wc -l) files compared"
done

echo "-- the data places of Windows"
wine_run "$game_exe" --help
[[ "$OUT" == *'%APPDATA%\Tarnbel, then the folder of tarnbel.exe (where the demo is installed).'* ]] ||
  fail "--help does not name the Windows data places: $OUT"
# Beside the executable: a copy of the game with the demo beside it, started from elsewhere.
mkdir -p "$scratch/beside" "$scratch/elsewhere"
cp "$game_exe" "$linux/data/EDITOR.DAT" "$linux/data/SPRITELIB.DAT" "$scratch/beside/"
OUT=$(cd "$scratch/elsewhere" && wine "$scratch/beside/tarnbel.exe" --headless --frames 5 2>"$scratch/wine-stderr") &&
  STATUS=0 || STATUS=$?
[ "$STATUS" -eq 0 ] && [ "$OUT" = "$farewell" ] ||
  fail "the game did not find the demo beside it (exit $STATUS): $(cat "$scratch/wine-stderr")"
grep -qF "tarnbel: playing the world in $(win "$scratch/beside")," "$scratch/wine-stderr" ||
  fail "the game did not name the folder beside it: $(cat "$scratch/wine-stderr")"
# %APPDATA%\Tarnbel, the player's own, comes before the demo beside the game.
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata_unix=$(winepath -u "$appdata" 2>/dev/null)
[ -n "$appdata" ] && [ -d "$appdata_unix" ] || fail "Wine gives no %APPDATA% folder: '$appdata'"
mkdir -p "$appdata_unix/Tarnbel"
cp "$linux/data/EDITOR.DAT" "$linux/data/SPRITELIB.DAT" "$appdata_unix/Tarnbel/"
OUT=$(cd "$scratch/elsewhere" && wine "$scratch/beside/tarnbel.exe" --headless --frames 5 2>"$scratch/wine-stderr") &&
  STATUS=0 || STATUS=$?
rm -rf "${appdata_unix:?}/Tarnbel"
[ "$STATUS" -eq 0 ] && [ "$OUT" = "$farewell" ] ||
  fail "the game did not play from %APPDATA%\\Tarnbel (exit $STATUS): $(cat "$scratch/wine-stderr")"
grep -qF "tarnbel: playing the world in $appdata\Tarnbel," "$scratch/wine-stderr" ||
  fail "the game did not play %APPDATA%\\Tarnbel before the demo beside it: $(cat "$scratch/wine-stderr")"

echo "-- outputs told apart by what they are, not by how they are spelt"
touch "$scratch/one.wav" "$scratch/two.vgm"
wine_run "$game_exe" --headless --data "$(win "$linux/data")" --frames 5 --wav "$(win "$scratch/one.wav")" \
  --vgm "$scratch/two.vgm"
[ "$STATUS" -eq 0 ] || fail "two existing outputs taken for one file: $(cat "$scratch/wine-stderr")"
wine_run "$game_exe" --headless --data "$(win "$linux/data")" --frames 5 --wav "$(win "$scratch/one.wav")" \
  --vgm "Z:$scratch/one.wav"
[ "$STATUS" -eq 2 ] && grep -q "are one file" "$scratch/wine-stderr" ||
  fail "one output named with backslashes and with slashes was not refused (exit $STATUS)"

echo "-- clips: .mkv (ZMBV and FLAC) and .gif"
demo=$root/tests/golden/demo-walk.txt
for clip in mkv gif; do
  "$game" --headless --data "$linux/data" --replay "$demo" --frames 60 --video "$scratch/linux.$clip" >/dev/null
  wine_run "$game_exe" --headless --data "$(win "$linux/data")" --replay "$(win "$demo")" --frames 60 \
    --video "$(win "$scratch/windows.$clip")"
  [ "$STATUS" -eq 0 ] || fail "clip .$clip: exit code $STATUS: $(cat "$scratch/wine-stderr")"
  # A container's own stamps may differ; what it holds must not.
  for side in linux windows; do
    ffmpeg -v error -i "$scratch/$side.$clip" -f framemd5 - >"$scratch/$side.$clip.md5" 2>&1 || true
  done
  if [ ! -s "$scratch/windows.$clip.md5" ] || ! diff -q "$scratch/linux.$clip.md5" "$scratch/windows.$clip.md5" >/dev/null; then
    fail "clip .$clip: the decoded frames or sound differ from the Linux build's"
  fi
done
wine_run "$game_exe" --headless --data "$(win "$linux/data")" --replay "$(win "$demo")" --frames 10 \
  --video "$(win "$scratch/clip.mp4")"
grep -q "has no mp4 muxer; it records .mkv and .gif" "$scratch/wine-stderr" ||
  fail "--video of an .mp4 does not name why it cannot be recorded: $(cat "$scratch/wine-stderr")"
echo "clips compared"

echo "-- the asset tool packs the demo to the same bytes"
assets=$root/assets
wine_run "$assets_exe" pack-level "$(win "$assets/tiles.tsx")" "$(win "$assets/world.tmx")" -o "$(win "$scratch/EDITOR.DAT")"
[ "$STATUS" -eq 0 ] || fail "pack-level: exit code $STATUS"
wine_run "$assets_exe" pack-sprites "$(win "$assets/sprites.png")" -o "$(win "$scratch/SPRITELIB.DAT")"
[ "$STATUS" -eq 0 ] || fail "pack-sprites: exit code $STATUS"
for f in EDITOR.DAT SPRITELIB.DAT; do
  cmp -s "$linux/data/$f" "$scratch/$f" || fail "$f packed on Windows differs from the Linux build's"
done
# What the Windows build packed with it (the demo, the example worlds) is the Linux build's too.
for f in "$windows"/data/* "$windows"/worlds/*/*.DAT; do
  cmp -s "$f" "$linux/${f#"$windows"/}" || fail "${f#"$windows"/} of the Windows build differs from the Linux build's"
done
# Packing again over the files replaces them in place.
wine_run "$assets_exe" pack-sprites "$(win "$assets/sprites.png")" -o "$(win "$scratch/SPRITELIB.DAT")"
[ "$STATUS" -eq 0 ] || fail "pack-sprites over an existing file: exit code $STATUS"
cmp -s "$linux/data/SPRITELIB.DAT" "$scratch/SPRITELIB.DAT" || fail "SPRITELIB.DAT packed twice differs"
echo "assets compared"

echo "-- files: names in other languages, names Windows takes for one file, long paths"
"$root/tests/windows/files_test.sh" "$linux" "$windows" || fail "tests/windows/files_test.sh (see above)"

echo "-- the window under Wine and Xvfb"
(code=0; cd "$scratch" && wine "$game_exe" --data "$(win "$linux/data")" --record "$(win "$scratch/window.txt")" \
  >"$scratch/window.out" 2>"$scratch/window.err" || code=$?
  echo $code >"$scratch/window.status") &
game_pid=$!
window=$(timeout 60 xdotool search --sync --name '^Tarnbel$' | head -n 1) || true
if [ -z "$window" ]; then
  fail "no window named Tarnbel opened: $(cat "$scratch/window.err")"
else
  xdotool windowfocus --sync "$window"
  sleep 1
  xdotool keydown Right sleep 0.5 keyup Right sleep 0.3 keydown Escape sleep 0.2 keyup Escape
  for _ in $(seq 100); do [ -f "$scratch/window.status" ] && break; sleep 0.2; done
  [ "$(cat "$scratch/window.status" 2>/dev/null)" = 0 ] || fail "the window's run ended with exit code $(cat "$scratch/window.status" 2>/dev/null || echo '(still running)')"
  [ "$(cat "$scratch/window.out")" = "$farewell" ] || fail "the window's run wrote '$(cat "$scratch/window.out")', not the farewell line"
  # The keys reached the game: the recording holds Right's make code (0xE0 0x4D) and Escape's.
  grep -q ' key 0x4D$' "$scratch/window.txt" || fail "the recording has no Right key: $(cat "$scratch/window.txt")"
  grep -q ' key 0x01$' "$scratch/window.txt" || fail "the recording has no Escape key"
fi
wait "$game_pid" || true
echo "window checked"

echo "-- --watch under Wine: a save in place and one renamed over the map, each reloaded"
"$root/tests/windows/watch_test.sh" "$windows" || fail "tests/windows/watch_test.sh (see above)"

echo "-- started without a console, a game that cannot start says why in a message box"
# start gives the game a console of its own, as the Start menu does.
rm -f "$scratch/boxed.status"
(code=0; wine start /wait /unix "$game_exe" --data 'C:\nowhere' >/dev/null 2>&1 || code=$?
  echo $code >"$scratch/boxed.status") &
boxed_pid=$!
# The game's window may show for a moment before the failure: the box is the small one.
box=
for _ in $(seq 150); do
  for w in $(xdotool search --name '^Tarnbel$' 2>/dev/null); do
    height=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: [0-9]*x\([0-9]*\).*/\1/p')
    [ -n "$height" ] && [ "$height" -lt 200 ] && box=$w
  done
  [ -n "$box" ] || [ -f "$scratch/boxed.status" ] && break
  sleep 0.2
done
if [ -z "$box" ] || [ -f "$scratch/boxed.status" ]; then
  fail "no message box waited for the player (exit code $(cat "$scratch/boxed.status" 2>/dev/null))"
else
  # The box's OK button, at the middle of its bottom, once the box takes the pointer.
  for _ in $(seq 20); do
    xdotool mousemove --window "$box" 151 58 click 1 2>/dev/null || true
    sleep 1
    [ -f "$scratch/boxed.status" ] && break
  done
  [ "$(cat "$scratch/boxed.status" 2>/dev/null)" = 3 ] ||
    fail "after the message box the exit code is $(cat "$scratch/boxed.status" 2>/dev/null), not 3 (path not found)"
fi
wait "$boxed_pid" || true
echo "message box checked"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "Windows build: all checks pass"
