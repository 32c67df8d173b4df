#!/usr/bin/env bash
# --watch under Wine: a window playing a recording on a copy of the demo's sources; a save of
# the map written in place, and then one written beside it and renamed over it (as editors
# save), are each seen and reloaded, each with its line on standard error; the run then ends
# on the recording's Escape with exit code 0. Every wait is bounded: a reload that never
# comes fails the test, and the game is stopped.
#   tests/windows/watch_test.sh WINDOWS_BUILD
# Uses the display in DISPLAY, or an Xvfb of its own when there is none. KEEP_SCRATCH=1 keeps
# its folder (the game's standard error among it) and says where.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 WINDOWS_BUILD" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
windows=$(cd "$1" && pwd)
game_exe=$windows/src/app/tarnbel.exe
scratch=$(mktemp -d)
xvfb= game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  [ -n "${KEEP_SCRATCH:-}" ] && echo "kept $scratch" || rm -rf "$scratch"
}
trap cleanup EXIT
. "$root/tests/windows/wine_common.sh"

if [ -z "${DISPLAY:-}" ]; then
  exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
  read -r _ xvfb <&3
  read -r display <&3
  export DISPLAY=:$display
fi

w=$scratch/w
mkdir -p "$w"
for name in world.tmx world.song tiles.tsx tiles.png sprites.png; do cp "$root/assets/$name" "$w/"; done
# Right for ten frames; Escape at 20 s, which ends the run whatever happens before.
printf 'tarnbel-input 1\n0 key 0x4D\n40 key 0xCD\n2000 key 0x01\n' >"$scratch/in.txt"
err=$scratch/watch.err
(code=0; cd "$scratch" && timeout 90 wine "$game_exe" --world "$(win "$w/world.tmx")" --watch \
  --replay "$(win "$scratch/in.txt")" >"$scratch/watch.out" 2>"$err" || code=$?
  echo $code >"$scratch/watch.status") &
game_pid=$!

# Waits up to 20 s until standard error holds N reload lines.
reloads() { grep -c 'reloaded at tick' "$err" 2>/dev/null || true; }
wait_reloads() {
  for _ in $(seq 200); do
    [ "$(reloads)" -ge "$1" ] && return 0
    [ -f "$scratch/watch.status" ] && return 1
    sleep 0.1
  done
  return 1
}
line='^tarnbel: Z:.*\\w\\world\.tmx reloaded at tick [0-9]+ in [0-9]+ ms'$'\r''?$'

window=$(timeout 60 xdotool search --sync --name '^Tarnbel$' | head -n 1) || true
if [ -z "$window" ]; then
  fail "no window named Tarnbel opened: $(cat "$err")"
else
  sleep 1
  # Just after a second begins, so that both saves below fall in it.
  while [ "$(date +%N | cut -c1)" != 0 ]; do sleep 0.01; done
  # Saved in place: the same file written again, the hero's label changed.
  text=$(cat "$w/world.tmx")
  printf '%s\n' "${text/value=\"The Hero\"/value=\"The Heroine\"}" >"$w/world.tmx"
  if wait_reloads 1; then
    grep -Eq "$line" "$err" || fail "the reload's line is not as it should be: $(cat "$err")"
  else
    fail "a save in place was not reloaded: $(cat "$err")"
  fi
  # Saved as an editor saves: a new file renamed over the map, at once, in the same second as
  # the save before: its time differs from that one's by less than a second.
  text=$(cat "$w/world.tmx")
  printf '%s\n' "${text/value=\"The Heroine\"/value=\"The Hero\"}" >"$w/world.tmx.saving"
  mv "$w/world.tmx.saving" "$w/world.tmx"
  wait_reloads 2 || fail "a save renamed over the map was not reloaded: $(cat "$err")"
  [ "$(grep -Ec "$line" "$err")" -eq 2 ] ||
    fail "standard error does not hold two reload lines: $(cat "$err")"
  grep -q 'not reloaded' "$err" && fail "a save was refused: $(cat "$err")"
  for _ in $(seq 300); do [ -f "$scratch/watch.status" ] && break; sleep 0.2; done
  [ "$(cat "$scratch/watch.status" 2>/dev/null)" = 0 ] ||
    fail "the run ended with exit code $(cat "$scratch/watch.status" 2>/dev/null || echo '(still running)')"
fi
wait "$game_pid" || true
game_pid=

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "--watch under Wine: both saves reloaded"
