#!/usr/bin/env bash
# CPU cost of the game in a real window beside DOSBox running a DOS program with the same
# frame loop (250 frames at 25 per second: 10 seconds each), in one run, all drawing into the
# same Xvfb display with SDL's dummy audio device (which still asks for every sample in real
# time): silent, with music on Nuked and on Woody, and with the sound path playing zeros (the
# device, soxr and the stream, no emulator): the path's own cost. Beside them, each emulator's
# flat-out cost from tarnbel_bench_opl, so that the music's cost above silent is read against
# the emulator's own. The game's runs are taken RUNS times (default 5), interleaved, and each
# figure is their median (the emulators' flat-out costs too, taken once a round).
#
#   bench/desktop_cpu.sh [build dir, default build/release]
#
# Needs the default preset built, xvfb and dosbox (apt-get install -y xvfb dosbox), and the
# reference loop in DOSBOX_LOOP_DIR (default: ../shared/peers/dosbox-loop beside the repo).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/release}
loop=${DOSBOX_LOOP_DIR:-$repo/../shared/peers/dosbox-loop}
runs=${RUNS:-5}
game=$build/src/app/tarnbel
for need in "$game" "$build/tests/tarnbel-test-level" "$build/bench/tarnbel_bench_opl" "$loop/run.sh"; do
  [ -e "$need" ] || { echo "missing: $need" >&2; exit 1; }
done
for tool in Xvfb dosbox; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (apt-get install -y xvfb dosbox)" >&2; exit 1; }
done

tmp=$(mktemp -d)
# A display of our own; started again if it goes away meanwhile (on a machine shared with
# other work, something may end it).
startDisplay() {
  exec 3< <(Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>&1 2>/dev/null & echo "pid $!")
  read -r _ xvfb <&3
  read -r display <&3
  export DISPLAY=:$display
}
startDisplay
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$tmp"' EXIT
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# The demo world the build packed, with its sprites and labels; the generated level without it.
if [ -f "$build/data/EDITOR.DAT" ]; then
  cp "$build/data/EDITOR.DAT" "$build/data/SPRITELIB.DAT" "$tmp/"
else
  "$build/tests/tarnbel-test-level" "$tmp" >/dev/null
fi

# user sys wall maxrss for one run of the game; its sound statistics go to $tmp/stats.
timeGame() {
  TARNBEL_AUDIO_STATS=1 "$repo/bench/cputime.py" "$tmp/time" "$game" --data "$tmp" "$@" \
    >/dev/null 2>"$tmp/err" || {
    cat "$tmp/err" >&2
    exit 1
  }
  grep '^tarnbel: sound:' "$tmp/err" >>"$tmp/stats" || true
  cat "$tmp/time"
}

# SDL's audio thread's own share of a core in the last run (its CPU time as the system counts
# it per thread, over the run's wall time), appended to the file named.
audioThread() {
  read -r _ _ wall _ <"$tmp/time"
  sed -nE 's/.*audio thread ([0-9]+) us of CPU.*/\1/p' "$tmp/err" |
    awk -v wall="$wall" '{ printf "%.4f\n", $1 / 1e4 / wall }' >>"$1"
}

# The median of each figure over the runs: "user sys wall maxrss" of the run whose CPU share
# is the median.
median() {
  awk '{ print ($1 + $2) / $3, $0 }' "$1" | sort -g | awk '{ line[NR] = $0 }
    END { split(line[int((NR + 1) / 2)], f, " "); print f[2], f[3], f[4], f[5] }'
}

# The game silent, with music on Nuked (the default) and on Woody, and playing zeros through
# the sound path, RUNS times each in turn; a 1-frame run for start-up and exit; then DOSBox
# silent and with a note sounding on its OPL2.
: >"$tmp/stats"
# Each emulator flat out, taken beside every round so that it sees the machine's load as the
# window's runs do: the share of a core it takes to make a second of sound a second.
flatOut() {
  "$build/bench/tarnbel_bench_opl" --benchmark_filter='^BareEmulator/(nuked|woody)$' \
    --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null >"$tmp/opl.csv"
  for name in nuked woody; do
    grep "^\"BareEmulator/$name\"" "$tmp/opl.csv" | awk -F, '{ printf "%.4f\n", 100 / $NF }' \
      >>"$tmp/flat-$name"
  done
}
for ((i = 0; i < runs; ++i)); do
  timeGame --frames 250 --opl none >>"$tmp/silent"
  timeGame --frames 250 >>"$tmp/nuked"
  audioThread "$tmp/thread-nuked"
  timeGame --frames 250 --opl woody >>"$tmp/woody"
  audioThread "$tmp/thread-woody"
  TARNBEL_SOUND_PATH_ONLY=1 timeGame --frames 250 --opl none >>"$tmp/zeros"
  audioThread "$tmp/thread-zeros"
  flatOut
done
middle() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
nukedFlat=$(middle "$tmp/flat-nuked") woodyFlat=$(middle "$tmp/flat-woody")
threadNuked=$(middle "$tmp/thread-nuked") threadWoody=$(middle "$tmp/thread-woody")
threadZeros=$(middle "$tmp/thread-zeros")
read -r nu ns ne nm < <(median "$tmp/silent")
read -r gu gs ge gm < <(median "$tmp/nuked")
read -r wu ws we wm < <(median "$tmp/woody")
read -r pu ps pe _ < <(median "$tmp/zeros")
read -r su ss se sm < <(timeGame --frames 1 --opl none)
# Every sound run's writes on their sample, none merged: the figures are of a path that works.
late=$(awk '{ for (i = 1; i < NF; ++i) if ($(i + 1) == "writes" && $(i + 2) == "late") n += $i } END { print n + 0 }' "$tmp/stats")
merged=$(awk '{ for (i = 1; i < NF; ++i) if ($(i + 1) == "merged") n += $i } END { print n + 0 }' "$tmp/stats")
closest=$(sed -E 's/.*closest write (-?[0-9]+) ms.*/\1/' "$tmp/stats" | sort -n | head -1)
# A DOSBox that did not run its program (its window refused, a crash) ends at once: say so,
# instead of setting a zero beside the game.
ranItsProgram() {
  awk -v l="$1" 'BEGIN { exit !(match(l, /wall [0-9.]+s/) && substr(l, RSTART + 5, RLENGTH - 6) + 0 >= 5) }'
}
# Runs the loop (run.sh's arguments after the first) and writes run.sh's line to the file
# named first.
dosboxRun() {
  local out=$1 line
  shift
  line=$("$loop/run.sh" "$@")
  if ! ranItsProgram "$line"; then
    if ! kill -0 "$xvfb" 2>/dev/null; then
      echo "the Xvfb display went away; DOSBox runs again on a new one" >&2
      startDisplay
    fi
    line=$("$loop/run.sh" "$@")
  fi
  ranItsProgram "$line" || {
    echo "DOSBox ended at once, without its program, twice: $line" >&2
    exit 1
  }
  echo "$line" >"$out"
}
dosboxRun "$tmp/dosbox-silent"
dosbox=$(cat "$tmp/dosbox-silent")
read -r du ds dw dm < <(sed -E 's/.*user ([0-9.]+)s sys ([0-9.]+)s wall ([0-9.]+)s maxrss ([0-9]+)KB.*/\1 \2 \3 \4/' <<<"$dosbox")
dosboxRun "$tmp/dosbox-music" music
dosboxMusic=$(cat "$tmp/dosbox-music")
# DOSBox starting and stopping with no program, to set its start-up beside the game's.
(cd "$tmp" && "$repo/bench/cputime.py" "$tmp/dosbox0" dosbox -c exit >/dev/null 2>&1) || true
read -r zu zs ze _ <"$tmp/dosbox0"
read -r mu ms mw mm < <(sed -E 's/.*user ([0-9.]+)s sys ([0-9.]+)s wall ([0-9.]+)s maxrss ([0-9]+)KB.*/\1 \2 \3 \4/' <<<"$dosboxMusic")

awk -v nu="$nu" -v ns="$ns" -v ne="$ne" -v gu="$gu" -v gs="$gs" -v ge="$ge" \
    -v wu="$wu" -v ws="$ws" -v we="$we" -v su="$su" -v ss="$ss" -v se="$se" \
    -v du="$du" -v ds="$ds" -v dw="$dw" -v mu="$mu" -v ms="$ms" -v mw="$mw" \
    -v nm="$nm" -v gm="$gm" -v wm="$wm" -v dm="$dm" -v mm="$mm" \
    -v zu="$zu" -v zs="$zs" -v ze="$ze" -v pu="$pu" -v ps="$ps" -v pe="$pe" \
    -v nf="$nukedFlat" -v wf="$woodyFlat" -v runs="$runs" -v late="$late" -v merged="$merged" \
    -v closest="$closest" -v tn="$threadNuked" -v tw="$threadWoody" -v tz="$threadZeros" 'BEGIN {
  n = nu + ns; g = gu + gs; w = wu + ws; s = su + ss; d = du + ds; m = mu + ms; p = pu + ps
  printf "medians of %d runs each, 250 frames:\n", runs
  printf "tarnbel silent (--opl none):         %.3fs CPU over %.2fs wall: %.2f%% of one core\n", n, ne, 100 * n / ne
  printf "tarnbel with music (nuked):          %.3fs CPU over %.2fs wall: %.2f%% of one core\n", g, ge, 100 * g / ge
  printf "tarnbel with music (woody):          %.3fs CPU over %.2fs wall: %.2f%% of one core\n", w, we, 100 * w / we
  printf "tarnbel playing zeros (the path):    %.3fs CPU over %.2fs wall: %.2f%% of one core\n", p, pe, 100 * p / pe
  printf "  start-up and exit (a 1-frame run): %.2fs\n", s
  printf "  sound runs: %d writes late for their sample, %d merged; the closest came %d ms ahead\n", late, merged, closest
  aboveN = 100 * (g / ge - n / ne); aboveW = 100 * (w / we - n / ne); path = 100 * (p / pe - n / ne)
  printf "  the sound path alone (zeros above silent): %.3f%% of one core\n", path
  printf "  the music above silent (nuked): %.3f%% of one core, %.2f x nuked flat out (%.3f%%)\n", aboveN, aboveN / nf, nf
  printf "  the music above silent (woody): %.3f%% of one core, %.2f x woody flat out (%.3f%%)\n", aboveW, aboveW / wf, wf
  printf "  SDL audio thread alone: zeros %.3f%%, nuked %.3f%% (%.2f x flat out), woody %.3f%% (%.2f x flat out) of one core\n", tz, tn, tn / nf, tw, tw / wf
  printf "dosbox, the same loop, silent:       %.2fs CPU over %.2fs wall: %.1f%% of one core\n", d, dw, 100 * d / dw
  printf "dosbox, the loop with a note:        %.2fs CPU over %.2fs wall: %.1f%% of one core\n", m, mw, 100 * m / mw
  printf "dosbox / tarnbel share of a core, silent: %.1fx; with music: %.1fx (nuked), %.1fx (woody)\n", (d / dw) / (n / ne), (m / mw) / (g / ge), (m / mw) / (w / we)
  z = zu + zs
  printf "the running loops, start-up and exit taken off both: tarnbel %.2f%%, dosbox %.2f%% of one core: %.1fx\n", 100 * (n - s) / (ne - se), 100 * (d - z) / (dw - ze), ((d - z) / (dw - ze)) / ((n - s) / (ne - se))
  printf "peak memory: tarnbel silent %d KB, nuked %d KB, woody %d KB; dosbox %d KB, with a note %d KB\n", nm, gm, wm, dm, mm
  printf "figures: %.2f %.2f %.2f %.2f %.2f %d %d %d %d %.2f %.2f %.3f %.3f %.3f %.3f %.3f %.2f %.2f %d %d %d %d %.3f %.3f %.3f %.2f %.2f\n", 100 * n / ne, 100 * g / ge, 100 * w / we, 100 * d / dw, 100 * m / mw, nm, gm, dm, mm, 100 * (n - s) / (ne - se), 100 * (d - z) / (dw - ze), path, aboveN, aboveW, nf, wf, aboveN / nf, aboveW / wf, late, merged, closest, runs, tz, tn, tw, tn / nf, tw / wf
}'
