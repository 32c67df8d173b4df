#!/usr/bin/env bash
# CPU cost of the game in a real window beside DOSBox running a DOS program with the same
# frame loop (250 frames at 25 per second: 10 seconds each), one after the other in one run,
# both drawing into the same Xvfb display with a dummy audio device.
#
#   bench/desktop_cpu.sh [build dir, default build/release]
#
# Needs the default preset built, xvfb and dosbox (apt-get install -y xvfb dosbox), and the
# reference loop in DOSBOX_LOOP_DIR (default: ../shared/peers/dosbox-loop beside the repo).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/release}
loop=${DOSBOX_LOOP_DIR:-$repo/../shared/peers/dosbox-loop}
game=$build/src/app/tarnbel
for need in "$game" "$build/tests/tarnbel-test-level" "$loop/run.sh"; do
  [ -e "$need" ] || { echo "missing: $need" >&2; exit 1; }
done
for tool in Xvfb dosbox; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install -y xvfb dosbox)" >&2; exit 1; }
done

tmp=$(mktemp -d)
exec 3< <(Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>&1 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$tmp"' EXIT
export DISPLAY=:$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# The demo world the build packed, with its sprites and labels; the generated level without it.
if [ -f "$build/data/EDITOR.DAT" ]; then
  cp "$build/data/EDITOR.DAT" "$build/data/SPRITELIB.DAT" "$tmp/"
else
  "$build/tests/tarnbel-test-level" "$tmp" >/dev/null
fi

# user sys wall for one run of the game
timeGame() {
  /usr/bin/time -f "%U %S %e" -o "$tmp/time" "$game" --data "$tmp" "$@" >/dev/null 2>"$tmp/err" || {
    cat "$tmp/err" >&2
    exit 1
  }
  cat "$tmp/time"
}

read -r gu gs ge < <(timeGame --frames 250)
read -r su ss se < <(timeGame --frames 1)
dosbox=$("$loop/run.sh")
read -r du ds dw < <(sed -E 's/.*user ([0-9.]+)s sys ([0-9.]+)s wall ([0-9.]+)s.*/\1 \2 \3/' <<<"$dosbox")

awk -v gu="$gu" -v gs="$gs" -v ge="$ge" -v su="$su" -v ss="$ss" -v se="$se" \
    -v du="$du" -v ds="$ds" -v dw="$dw" 'BEGIN {
  g = gu + gs; s = su + ss; d = du + ds
  printf "tarnbel, 250 frames in a window: user %.2fs sys %.2fs = %.2fs CPU over %.2fs wall: %.1f%% of one core\n", gu, gs, g, ge, 100 * g / ge
  printf "  of which start-up and exit (a 1-frame run): %.2fs; the running game: %.1f%% of one core\n", s, 100 * (g - s) / (ge - se)
  printf "dosbox, the same loop:           user %.2fs sys %.2fs = %.2fs CPU over %.2fs wall: %.1f%% of one core\n", du, ds, d, dw, 100 * d / dw
  printf "dosbox / tarnbel CPU: %.0fx (whole runs)\n", d / g
}'
