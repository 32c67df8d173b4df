#!/usr/bin/env bash
# A long session in a window with music (Nuked), under Xvfb with SDL's disk audio driver
# taking the sound as fast as its clock asks for it: at the end, the sound's own report (writes
# late for their sample, writes merged while the queue was full, what the stream moved to keep
# its latency against the device's clock) and the game's resident memory every 30 seconds.
#
#   bench/long_window.sh [minutes, default 10] [build dir, default build/release]
#
# Needs the default preset built and xvfb.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
build=${2:-$repo/build/release}
game=$build/src/app/tarnbel
[ -x "$game" ] || { echo "missing: $game" >&2; exit 1; }
command -v xvfb-run >/dev/null || { echo "missing: xvfb-run (apt-get install -y xvfb)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
frames=$((minutes * 60 * 25))
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$tmp/device.raw
export TARNBEL_AUDIO_STATS=1 GAME=$game DATA=$build/data FRAMES=$frames TMPDIR_LONG=$tmp
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$GAME" --data "$DATA" --scale 2 --frames "$FRAMES" >/dev/null 2>"$TMPDIR_LONG/err" &
  pid=$!
  start=$(date +%s)
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk "/^VmRSS/ { print \$2 }" "/proc/$pid/status" 2>/dev/null || true)
    [ -n "$rss" ] && echo "$(($(date +%s) - start)) $rss" >>"$TMPDIR_LONG/rss"
    sleep 30
  done
  wait "$pid"'
grep '^tarnbel: sound:' "$tmp/err" || { cat "$tmp/err" >&2; exit 1; }
echo "resident memory (KB) at each 30 s:"
awk '{ printf " %ss %s", $1, $2 } END { print "" }' "$tmp/rss"
# The first sample is taken as the game starts, before its window and sound are up.
awk 'NR > 1 { if (min == "" || $2 < min) min = $2; if ($2 > max) max = $2 }
  END { printf "after the start: lowest %d KB, highest %d KB\n", min, max }' "$tmp/rss"
