#!/usr/bin/env bash
# Files under Wine as safe as on Linux. For each name of a table in other languages (é, ö, Ω,
# 漢字, an emoji) every output of the game and of the asset tool is written whole under such a
# name, from inputs and a data folder so named, with exit code 0, the name printed as given,
# the Linux build's bytes and no temporary file left. Every pair of names that Windows takes
# for one file (case, trailing dots and spaces) is refused as a usage error naming both, and
# nothing is written. An output path of 349 characters and a name of 250 leave nothing
# behind, and a hidden file replaced stays hidden.
#   tests/windows/files_test.sh LINUX_BUILD WINDOWS_BUILD
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 LINUX_BUILD WINDOWS_BUILD" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
linux=$(cd "$1" && pwd) windows=$(cd "$2" && pwd)
game=$linux/src/app/tarnbel assets=$linux/tools/tarnbel-assets
game_exe=$windows/src/app/tarnbel.exe assets_exe=$windows/tools/tarnbel-assets.exe
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
. "$root/tests/windows/wine_common.sh"
# The game's temporary files anywhere under a folder.
temporaries() { find "$1" -name '.tarnbel-*'; }
# Two clips hold the same frames and sound, whatever their containers' own stamps.
same_clip() {
  local a b
  a=$(ffmpeg -v error -i "$1" -f framemd5 - 2>&1) && b=$(ffmpeg -v error -i "$2" -f framemd5 - 2>&1) &&
    [ -n "$a" ] && [ "$a" = "$b" ]
}
demo=$root/tests/golden/demo-walk.txt
sources=$root/assets
world=$root/assets/worlds/lanterns

echo "-- the Linux build's files, under plain names"
ref=$scratch/ref
mkdir -p "$ref/unpacked"
"$game" --headless --data "$linux/data" --replay "$demo" --frames 60 --record "$ref/run.txt" \
  --wav "$ref/run.wav" --opl-log "$ref/run-opl.txt" --vgm "$ref/run.vgm" --screenshot "30:$ref/run.png" \
  --video "$ref/run.gif" >/dev/null
"$assets" unpack-level "$linux/data/EDITOR.DAT" -o "$ref/unpacked" >/dev/null
"$assets" unpack-sprites "$linux/data/SPRITELIB.DAT" -o "$ref/unpacked" >/dev/null
"$assets" render-world "$linux/data/EDITOR.DAT" -o "$ref/world.png" >/dev/null
"$assets" render-room "$linux/data/EDITOR.DAT" 13 11 -o "$ref/room.png" >/dev/null
"$assets" render-sprite "$linux/data/SPRITELIB.DAT" 4 -o "$ref/sprite.png" >/dev/null
"$assets" song "$sources/world.song" --seconds 3 --wav "$ref/song.wav" --opl-log "$ref/song.txt" >/dev/null
"$assets" pack-world "$world/world.tmx" -o "$ref/WORLD.DAT" >/dev/null

echo "-- every output of the game and of the tool under names in other languages"
for name in café wörld Ω 漢字 "song🎵"; do
  dir=$scratch/$name
  data="$dir/données $name" src="$dir/sources $name" lanterns="$dir/monde $name"
  mkdir -p "$data" "$src" "$lanterns"
  cp "$linux/data/EDITOR.DAT" "$linux/data/SPRITELIB.DAT" "$data/"
  cp "$demo" "$dir/$name replay.txt"
  cp "$sources"/{tiles.tsx,tiles.png,world.tmx,world.song,sprites.png} "$src/"
  cp "$world"/* "$lanterns/"

  wine_run "$game_exe" --headless --data "$(win "$data")" --replay "$(win "$dir/$name replay.txt")" \
    --frames 60 --record "$(win "$dir/$name.txt")" --wav "$(win "$dir/$name.wav")" \
    --opl-log "$(win "$dir/$name-opl.txt")" --vgm "$(win "$dir/$name.vgm")" \
    --screenshot "30:$(win "$dir/$name.png")" --video "$(win "$dir/$name.gif")"
  [ "$STATUS" -eq 0 ] && [ "$OUT" = "$farewell" ] ||
    fail "$name: the game's run: exit $STATUS, '$OUT': $(cat "$scratch/wine-stderr")"
  for pair in "run.txt:$name.txt" "run.wav:$name.wav" "run-opl.txt:$name-opl.txt" "run.vgm:$name.vgm" \
    "run.png:$name.png"; do
    cmp -s "$ref/${pair%%:*}" "$dir/${pair#*:}" || fail "$name: ${pair#*:} is not the Linux build's ${pair%%:*}"
  done
  same_clip "$ref/run.gif" "$dir/$name.gif" || fail "$name: $name.gif does not hold the Linux build's clip"

  tool() {  # WHAT ARGS...: the tool under Wine, exit 0
    local what=$1
    shift
    wine_run "$assets_exe" "$@"
    [ "$STATUS" -eq 0 ] || fail "$name: $what: exit $STATUS: $(cat "$scratch/wine-stderr")"
  }
  tool pack-level pack-level "$(win "$src/tiles.tsx")" "$(win "$src/world.tmx")" -o "$(win "$dir/$name.DAT")"
  [[ "$OUT" == "$(win "$dir/$name.DAT"): level file written"* ]] || fail "$name: pack-level said '$OUT'"
  tool pack-sprites pack-sprites "$(win "$src/sprites.png")" -o "$(win "$dir/$name sprites.DAT")"
  tool pack-world pack-world "$(win "$lanterns/world.tmx")" -o "$(win "$dir/$name world.DAT")"
  tool unpack-level unpack-level "$(win "$dir/$name.DAT")" -o "$(win "$dir/unpacked $name")"
  tool unpack-sprites unpack-sprites "$(win "$dir/$name sprites.DAT")" -o "$(win "$dir/unpacked $name")"
  tool render-world render-world "$(win "$dir/$name.DAT")" -o "$(win "$dir/$name world.png")"
  tool render-room render-room "$(win "$dir/$name.DAT")" 13 11 -o "$(win "$dir/$name room.png")"
  tool render-sprite render-sprite "$(win "$dir/$name sprites.DAT")" 4 -o "$(win "$dir/$name sprite.png")"
  tool song song "$(win "$src/world.song")" --seconds 3 --wav "$(win "$dir/$name song.wav")" \
    --opl-log "$(win "$dir/$name song.txt")"
  for pair in "$linux/data/EDITOR.DAT:$name.DAT" "$linux/data/SPRITELIB.DAT:$name sprites.DAT" \
    "$ref/WORLD.DAT:$name world.DAT" "$ref/world.png:$name world.png" "$ref/room.png:$name room.png" \
    "$ref/sprite.png:$name sprite.png" "$ref/song.wav:$name song.wav" "$ref/song.txt:$name song.txt"; do
    cmp -s "${pair%%:*}" "$dir/${pair#*:}" || fail "$name: ${pair#*:} is not the Linux build's $(basename "${pair%%:*}")"
  done
  for f in "$ref/unpacked"/*; do
    cmp -s "$f" "$dir/unpacked $name/$(basename "$f")" || fail "$name: unpacked $(basename "$f") differs from Linux's"
  done
  left=$(temporaries "$dir")
  [ -z "$left" ] || fail "$name: temporary files left: $left"
  echo "$name: the game's 6 outputs and the tool's 9 commands written"
done

echo "-- names Windows takes for one file, refused before anything is written"
pairs=("--record r.txt --opl-log R.TXT" "--wav x.wav --vgm X.WAV" "--wav z.wav --vgm z.wav."
  "--wav y.wav --vgm y.wav%" "--wav é.wav --vgm É.WAV" "--wav Ω.wav --vgm ω.wav"
  "--video c.mkv --vgm C.MKV" "--wav w.wav --vgm W.WAV.%." "--record 漢字.txt --opl-log 漢字.TXT")
for pair in "${pairs[@]}"; do
  read -r o1 n1 o2 n2 <<<"$pair"
  n2=${n2//%/ }  # a trailing space, which read would drop
  out=$scratch/pairs
  rm -rf "$out" && mkdir -p "$out"
  OUT=$(cd "$out" && wine "$game_exe" --headless --data "$(win "$linux/data")" --frames 5 "$o1" "$n1" "$o2" "$n2" \
    2>"$scratch/wine-stderr") && STATUS=0 || STATUS=$?
  said=$(tr -d '\r' <"$scratch/wine-stderr")
  [ "$STATUS" -eq 2 ] && [[ "$said" == *"$o1 $n1 and $o2 $n2 are one file"* ]] ||
    fail "'$o1 $n1' and '$o2 $n2' not refused as one file (exit $STATUS): $said"
  [ -z "$(ls -A "$out")" ] || fail "'$o1 $n1' and '$o2 $n2': files written: $(ls -A "$out")"
done
# An output that is an input under another case: the recording the run replays.
cp "$demo" "$scratch/Walk.txt"
wine_run "$game_exe" --headless --data "$(win "$linux/data")" --replay "$(win "$scratch/Walk.txt")" \
  --record "$(win "$scratch/WALK.TXT.")"
[ "$STATUS" -eq 2 ] && grep -q "is the --replay recording" "$scratch/wine-stderr" ||
  fail "--record WALK.TXT. over the --replay recording Walk.txt not refused (exit $STATUS)"
cmp -s "$demo" "$scratch/Walk.txt" || fail "the --replay recording was changed"
# The tool's two outputs of one song.
wine_run "$assets_exe" song "$(win "$sources/world.song")" --wav "$(win "$scratch/s.wav")" \
  --opl-log "$(win "$scratch/S.WAV")"
[ "$STATUS" -eq 2 ] && grep -q "are one file" "$scratch/wine-stderr" ||
  fail "the tool's song --wav s.wav --opl-log S.WAV not refused (exit $STATUS)"
echo "${#pairs[@]} pairs of the game's outputs, one output over an input and the tool's pair refused"

echo "-- a path of 349 characters"
long=$scratch
while [ ${#long} -lt 300 ]; do long=$long/$(printf 'folder%.0s' {1..6}); done
mkdir -p "$long"
base=$(win "$long")\\
pad=$((349 - ${#base} - 4))
leaf=$(printf 'n%.0s' $(seq "$pad"))
wine_run "$game_exe" --headless --data "$(win "$linux/data")" --frames 5 --screenshot "5:$base$leaf.png" \
  --wav "$base${leaf:1}.wav"
[ ${#base} -gt 0 ] && [ $((${#base} + ${#leaf} + 4)) -eq 349 ] || fail "the long path is not 349 characters"
[ "$STATUS" -eq 0 ] || fail "349 characters: exit $STATUS: $(cat "$scratch/wine-stderr")"
[ -s "$long/$leaf.png" ] && [ -s "$long/${leaf:1}.wav" ] || fail "349 characters: the outputs are missing"
left=$(temporaries "$long")
[ -z "$left" ] || fail "349 characters: temporary files left: $left"

echo "-- a name of 250 characters, whose temporary file's name is not longer"
mkdir -p "$scratch/leaf"
leaf=$(printf 'n%.0s' $(seq 246))
wine_run "$game_exe" --headless --data "$(win "$linux/data")" --frames 5 \
  --screenshot "5:$(win "$scratch/leaf/$leaf.png")" --wav "$(win "$scratch/leaf/${leaf:1}.wav")"
[ "$STATUS" -eq 0 ] && [ -s "$scratch/leaf/$leaf.png" ] && [ -s "$scratch/leaf/${leaf:1}.wav" ] ||
  fail "a name of 250 characters: exit $STATUS: $(cat "$scratch/wine-stderr")"
left=$(temporaries "$scratch/leaf")
[ -z "$left" ] || fail "a name of 250 characters: temporary files left: $left"

echo "-- a hidden file replaced stays hidden"
touch "$scratch/hidden.wav"
wine attrib +h "$(win "$scratch/hidden.wav")" >/dev/null
wine_run "$game_exe" --headless --data "$(win "$linux/data")" --frames 5 --wav "$(win "$scratch/hidden.wav")"
[ "$STATUS" -eq 0 ] && [ -s "$scratch/hidden.wav" ] || fail "the hidden file was not replaced (exit $STATUS)"
[[ "$(wine attrib "$(win "$scratch/hidden.wav")" 2>/dev/null)" == *H* ]] || fail "the replaced file is no longer hidden"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "Windows files: all checks pass"
