#!/usr/bin/env bash
# CPU cost of the game in a real window beside DOSBox running a DOS program with the same
# frame loop (250 frames at 25 per second: 10 seconds each), one after the other in one run,
# both drawing into the same Xvfb display with SDL's dummy audio device (which still asks
# for every sample in real time): silent, and with music.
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
  "$repo/bench/cputime.py" "$tmp/time" "$game" --data "$tmp" "$@" >/dev/null 2>"$tmp/err" || {
    cat "$tmp/err" >&2
    exit 1
  }
  cat "$tmp/time"
}

# One run each, in one session: the game silent, with its music on Nuked (the default) and on
# the fastest emulator, and a 1-frame run for start-up and exit; then DOSBox silent and with
# a note sounding on its OPL2.
read -r nu ns ne nm < <(timeGame --frames 250 --opl none)
read -r gu gs ge gm < <(timeGame --frames 250)
read -r wu ws we wm < <(timeGame --frames 250 --opl woody)
read -r su ss se sm < <(timeGame --frames 1 --opl none)
dosbox=$("$loop/run.sh")
read -r du ds dw dm < <(sed -E 's/.*user ([0-9.]+)s sys ([0-9.]+)s wall ([0-9.]+)s maxrss ([0-9]+)KB.*/\1 \2 \3 \4/' <<<"$dosbox")
dosboxMusic=$("$loop/run.sh" music)
# DOSBox starting and stopping with no program, to set its start-up beside the game's.
(cd "$tmp" && "$repo/bench/cputime.py" "$tmp/dosbox0" dosbox -c exit >/dev/null 2>&1) || true
read -r zu zs ze _ <"$tmp/dosbox0"
read -r mu ms mw mm < <(sed -E 's/.*user ([0-9.]+)s sys ([0-9.]+)s wall ([0-9.]+)s maxrss ([0-9]+)KB.*/\1 \2 \3 \4/' <<<"$dosboxMusic")

awk -v nu="$nu" -v ns="$ns" -v ne="$ne" -v gu="$gu" -v gs="$gs" -v ge="$ge" \
    -v wu="$wu" -v ws="$ws" -v we="$we" -v su="$su" -v ss="$ss" -v se="$se" \
    -v du="$du" -v ds="$ds" -v dw="$dw" -v mu="$mu" -v ms="$ms" -v mw="$mw" \
    -v nm="$nm" -v gm="$gm" -v wm="$wm" -v dm="$dm" -v mm="$mm" \
    -v zu="$zu" -v zs="$zs" -v ze="$ze" 'BEGIN {
  n = nu + ns; g = gu + gs; w = wu + ws; s = su + ss; d = du + ds; m = mu + ms
  printf "tarnbel silent (--opl none), 250 frames: %.2fs CPU over %.2fs wall: %.1f%% of one core\n", n, ne, 100 * n / ne
  printf "tarnbel with music (nuked):          %.2fs CPU over %.2fs wall: %.1f%% of one core\n", g, ge, 100 * g / ge
  printf "tarnbel with music (woody):          %.2fs CPU over %.2fs wall: %.1f%% of one core\n", w, we, 100 * w / we
  printf "  start-up and exit (a 1-frame run): %.2fs\n", s
  printf "  the music costs (nuked): %.1f%% of one core; (woody): %.1f%%\n", 100 * (g / ge - n / ne), 100 * (w / we - n / ne)
  printf "dosbox, the same loop, silent:       %.2fs CPU over %.2fs wall: %.1f%% of one core\n", d, dw, 100 * d / dw
  printf "dosbox, the loop with a note:        %.2fs CPU over %.2fs wall: %.1f%% of one core\n", m, mw, 100 * m / mw
  printf "dosbox / tarnbel CPU, silent: %.1fx; with music: %.1fx (nuked), %.1fx (woody)\n", d / n, m / g, m / w
  z = zu + zs
  printf "the running loops, start-up and exit taken off both: tarnbel %.2f%%, dosbox %.2f%% of one core: %.1fx\n", 100 * (n - s) / (ne - se), 100 * (d - z) / (dw - ze), ((d - z) / (dw - ze)) / ((n - s) / (ne - se))
  printf "peak memory: tarnbel silent %d KB, nuked %d KB, woody %d KB; dosbox %d KB, with a note %d KB\n", nm, gm, wm, dm, mm
  printf "figures: %.2f %.2f %.2f %.2f %.2f %d %d %d %d %.2f %.2f\n", 100 * n / ne, 100 * g / ge, 100 * w / we, 100 * d / dw, 100 * m / mw, nm, gm, dm, mm, 100 * (n - s) / (ne - se), 100 * (d - z) / (dw - ze)
}'
