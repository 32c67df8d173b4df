#!/usr/bin/env bash
# CPU cost of the game in a real window beside DOSBox running a DOS program with the same
# frame loop (250 frames at 25 per second: 10 seconds each), in one run, all drawing into the
# same Xvfb display with SDL's dummy audio device (which still asks for every sample in real
# time): silent, with music on each emulator, and with Nuked's sound path playing zeros (no
# emulator); beside them each emulator flat out from tarnbel_bench_opl (the mean of a run just
# before the music's runs and one just after).
#
# Every figure is steady state: a program's CPU (all its threads, read from the system per
# thread) from 4 s after its start to 9.5 s, for the game and DOSBox alike, so that neither's
# start-up nor exit is counted (DOSBox's start-up alone is about 0.6 s of CPU, half of what its
# whole run costs). The X server's CPU over the same window is reported beside each client's.
# A run whose window did not fall inside its loop (it ended first, or its start-up ran into
# the window) is an error, never a zero.
#
# This machine's CPUs do not run at one speed: the same emulator flat out has measured 38 to
# 68 times real time on different CPUs a minute apart. So the runs are taken in RUNS rounds
# (default 5), each on one CPU (the idlest when it starts), every program of the round pinned
# to it (the X server is not: it serves everyone). Each ratio is taken within its round and
# the figures are min / median / max over the rounds.
#
#   bench/desktop_cpu.sh [build dir, default build/release]
#
# BEFORE_GAME=PATH adds to each round a run with music on Nuked of another build of the game
# (an earlier commit's), to compare the sound's cost before and after a change in one run.
#
# Needs the default preset built, xvfb and dosbox (apt-get install -y xvfb dosbox), and the
# reference loop in DOSBOX_LOOP_DIR (default: ../shared/peers/dosbox-loop beside the repo).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/release}
loop=${DOSBOX_LOOP_DIR:-$repo/../shared/peers/dosbox-loop}
runs=${RUNS:-5}
game=$build/src/app/tarnbel
# The steady window, seconds after a program's start; each loop runs 10 s.
from=4 until=9.5 loopSeconds=10
emulators=${EMULATORS:-"nuked mame satoh woody"}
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

# Checks a run's time file ($1) and prints its steady figures: "CPU% X% MAIN% AUDIO% KB", the
# shares of a core over the window of the whole program, the X server, the thread named $2
# (the main flow) and SDL's audio thread. The window must lie inside the loop: the program
# (the thread named $2) was still running at its end, and it ran no longer than the window's
# start plus the loop (else its start-up ran into the window). $4, when given, is the
# program's own wall time (DOSBox's, inside run.sh, which sleeps its own 9.5 s whatever
# DOSBox does); it must also be the loop's at least: the program ran all its frames.
steadyOf() {
  local file=$1 main=$2
  awk -v main="$main" -v from="$from" -v loop="$loopSeconds" -v what="$3" -v own="${4:-}" '
    NR == 1 { wall = own != "" ? own : $3; kb = $4 }
    NR == 2 && $1 == "steady" { cpu = $2; span = $3; x = $4
      for (i = 5; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == main) { m += kv[2]; seen = 1 } if (kv[1] ~ /^SDLAudio/) a += kv[2] }
      ok = 1 }
    END {
      if (!ok) { print what ": no steady window" > "/dev/stderr"; exit 1 }
      if (!seen) { print what ": not running at the window'"'"'s end" > "/dev/stderr"; exit 1 }
      if (wall < loop) { printf "%s: ran %.2f s, less than its loop\n", what, wall > "/dev/stderr"; exit 1 }
      if (wall > from + loop + 0.5) { printf "%s: %.2f s in all: its start-up ran into the window from %s s\n", what, wall, from > "/dev/stderr"; exit 1 }
      printf "%.5f %.5f %.5f %.5f %d\n", 100 * cpu / span, 100 * x / span, 100 * m / span, 100 * a / span, kb
    }' "$file"
}

# One run of the game on the round's CPU: appends its steady figures and the main flow's
# rendering share of a core (from its sound statistics; 0 when silent) to the file named.
timeGame() {
  local out=$1
  shift
  TARNBEL_AUDIO_STATS=1 "$repo/bench/cputime.py" "$tmp/time" --steady "$from" "$until" --xserver "$xvfb" \
    taskset -c "$cpu" "${gameBin:-$game}" --data "$tmp" --frames 250 "$@" >/dev/null 2>"$tmp/err" || {
    cat "$tmp/err" >&2
    exit 1
  }
  grep '^tarnbel: sound:' "$tmp/err" >>"$tmp/stats" || true
  local render
  render=$(sed -nE 's/.*rendering ([0-9]+) us of CPU on the main flow.*/\1/p' "$tmp/err" |
    awk -v wall="$(cut -d' ' -f3 "$tmp/time" | head -1)" '{ printf "%.5f", $1 / 1e4 / wall }')
  echo "$(steadyOf "$tmp/time" tarnbel "tarnbel $*") ${render:-0}" >>"$out"
}

# Each emulator flat out on the round's CPU: the share of a core it takes to make a second of
# sound a second, appended to flat-NAME-$1.
flatOut() {
  taskset -c "$cpu" "$build/bench/tarnbel_bench_opl" --benchmark_filter='^SongBare/' \
    --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null >"$tmp/opl.csv"
  for name in $emulators; do
    grep "^\"SongBare/$name\"" "$tmp/opl.csv" | awk -F, '{ printf "%.5f\n", 100 / $NF }' \
      >>"$tmp/flat-$name-$1"
  done
}

# The idlest CPU over half a second.
idlestCpu() { python3 "$repo/bench/support/idlest_cpu.py"; }

# The loop under DOSBox (run.sh's arguments) on the round's CPU, its steady figures appended
# to the file named first. A DOSBox that did not run its program (its window refused, a crash)
# ends before the window: it is run once more on a fresh display, then the bench stops.
dosboxRun() {
  local out=$1
  shift
  local try
  for try in 1 2; do
    if "$repo/bench/cputime.py" "$tmp/dtime" --steady "$from" "$until" --xserver "$xvfb" \
      taskset -c "$cpu" "$loop/run.sh" "$@" >"$tmp/dout" 2>"$tmp/derr" &&
      steadyOf "$tmp/dtime" dosbox "dosbox $*" \
        "$(sed -nE 's/^dosbox: .* wall ([0-9.]+)s .*/\1/p' "$tmp/dout")" >>"$out"; then
      return
    fi
    cat "$tmp/derr" "$tmp/dout" >&2
    if ! kill -0 "$xvfb" 2>/dev/null; then
      echo "the Xvfb display went away; DOSBox runs again on a new one" >&2
      startDisplay
    fi
  done
  echo "DOSBox did not run its program through the window, twice" >&2
  exit 1
}

# The rounds: the game silent, with music on each emulator, and playing zeros through Nuked's
# path; each emulator flat out before and after; DOSBox silent and with a note sounding.
: >"$tmp/stats"
cpus=""
for ((i = 0; i < runs; ++i)); do
  cpu=$(idlestCpu)
  cpus="$cpus $cpu"
  flatOut before
  timeGame "$tmp/silent" --opl none
  for name in $emulators; do timeGame "$tmp/game-$name" --opl "$name"; done
  flatOut after
  TARNBEL_SOUND_PATH_ONLY=1 timeGame "$tmp/zeros" --opl nuked
  dosboxRun "$tmp/dosbox-silent"
  dosboxRun "$tmp/dosbox-music" music
  if [ -n "${BEFORE_GAME:-}" ]; then gameBin=$BEFORE_GAME timeGame "$tmp/before" --opl nuked; fi
done
late=$(awk '{ for (i = 1; i < NF; ++i) if ($(i + 1) == "writes" && $(i + 2) == "late") n += $i } END { print n + 0 }' "$tmp/stats")
short=$(awk '{ for (i = 1; i < NF; ++i) if ($(i + 1) == "samples" && $(i + 3) == "device") n += $i } END { print n + 0 }' "$tmp/stats")
for name in $emulators; do
  paste -d' ' "$tmp/flat-$name-before" "$tmp/flat-$name-after" |
    awk '{ printf "%.5f\n", ($1 + $2) / 2 }' >"$tmp/flat-$name"
done

# One line a round: silent, each emulator's run (6 fields each: cpu x main audio kb render),
# zeros, the two DOSBox runs (5 each), each emulator flat out.
paste -d' ' "$tmp/silent" $(for n in $emulators; do echo "$tmp/game-$n"; done) "$tmp/zeros" \
  "$tmp/dosbox-silent" "$tmp/dosbox-music" $(for n in $emulators; do echo "$tmp/flat-$n"; done) \
  $([ -n "${BEFORE_GAME:-}" ] && echo "$tmp/before") >"$tmp/rounds"

awk -v runs="$runs" -v cpus="$cpus" -v late="$late" -v short="$short" -v emulators="$emulators" '
function keep(name, v) { value[name, NR] = v; known[name] = 1 }
function sorted(name, a,   i, n, t, j) {
  n = 0
  for (i = 1; i <= rounds; ++i) a[++n] = value[name, i]
  for (i = 2; i <= n; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
  return n
}
function median(name,   a, n) { n = sorted(name, a); return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
function lo(name,   a) { sorted(name, a); return a[1] }
function hi(name,   a, n) { n = sorted(name, a); return a[n] }
function mmm(name, d) { return sprintf("%.*f / %.*f / %.*f", d, lo(name), d, median(name), d, hi(name)) }
{
  ne = split(emulators, emu, " ")
  keep("silent", $1); keep("silentX", $2); keep("silentMain", $3); keep("silentKB", $5)
  k = 7
  for (e = 1; e <= ne; ++e) {
    n = emu[e]
    keep(n, $k); keep(n "X", $(k + 1)); keep(n "Main", $(k + 2)); keep(n "Audio", $(k + 3)); keep(n "KB", $(k + 4)); keep(n "Render", $(k + 5))
    k += 6
  }
  keep("zeros", $k); keep("zerosAudio", $(k + 3)); keep("path", $k - $1); k += 6
  keep("dosbox", $k); keep("dosboxX", $(k + 1)); keep("dosboxKB", $(k + 4)); k += 5
  keep("dosboxMusic", $k); keep("dosboxMusicX", $(k + 1)); keep("dosboxMusicKB", $(k + 4)); k += 5
  keep("dSilent", value["dosbox", NR] / $1)
  for (e = 1; e <= ne; ++e) {
    n = emu[e]; f = $(k + e - 1)
    keep(n "Flat", f)
    keep(n "Above", value[n, NR] - $1)
    keep(n "Over", (value[n, NR] - $1) / f)
    keep(n "MainOver", (value[n "Main", NR] - $3) / f)
    keep(n "RenderOver", value[n "Render", NR] / f)
    keep(n "AudioOver", value[n "Audio", NR] / f)
    keep("d" n, value["dosboxMusic", NR] / value[n, NR])
    keep("floor" n, value["dosboxMusic", NR] / ($1 + f))
  }
  k += ne
  if (k <= NF) {
    keep("before", $k); keep("beforeMain", $(k + 2)); keep("beforeAudio", $(k + 3))
    keep("beforeOver", ($k - $1) / value[emu[1] "Flat", NR])
    keep("beforeMainOver", ($(k + 2) - $3) / value[emu[1] "Flat", NR])
    keep("beforeAudioOver", $(k + 3) / value[emu[1] "Flat", NR])
  }
}
END {
  rounds = NR
  printf "min / median / max over %d rounds, steady state (%s s to %s s of each run), each round on one CPU (%s):\n", rounds, "4", "9.5", substr(cpus, 2)
  printf "tarnbel silent (--opl none):   %s %% of a core (X server beside it %s %%), %d KB peak\n", mmm("silent", 3), mmm("silentX", 3), median("silentKB")
  for (e = 1; e <= ne; ++e) {
    n = emu[e]
    printf "tarnbel with music (%s): %s %% (X %s %%); above silent %s %%: %s x %s flat out (%s %%)\n", n, mmm(n, 3), mmm(n "X", 3), mmm(n "Above", 3), mmm(n "Over", 2), n, mmm(n "Flat", 3)
    printf "  per thread: main flow above silent %s x flat out (its rendering alone %s x), SDL audio thread %s %% (%s x)\n", mmm(n "MainOver", 2), mmm(n "RenderOver", 2), mmm(n "Audio", 4), mmm(n "AudioOver", 3)
    printf "  DOSBox with a note / tarnbel: %s x; with a sound path that cost nothing %s x\n", mmm("d" n, 1), mmm("floor" n, 1)
  }
  printf "  Nuked'\''s path playing zeros, above silent: %s %% of a core (SDL audio thread %s %%)\n", mmm("path", 3), mmm("zerosAudio", 4)
  printf "  sound runs: %d writes late for their sample, %d samples the device took before they were rendered\n", late, short
  printf "dosbox, the same loop, silent: %s %% of a core (X %s %%), %d KB peak\n", mmm("dosbox", 2), mmm("dosboxX", 3), median("dosboxKB")
  printf "dosbox, the loop with a note:  %s %% of a core (X %s %%), %d KB peak\n", mmm("dosboxMusic", 2), mmm("dosboxMusicX", 3), median("dosboxMusicKB")
  printf "dosbox / tarnbel silent: %s x\n", mmm("dSilent", 1)
  if ("before" in known)
    printf "the build before (%s) with music: %s %%; above silent %s x %s flat out; main flow above silent %s x, SDL audio thread %s %% (%s x)\n", emu[1], mmm("before", 3), mmm("beforeOver", 2), emu[1], mmm("beforeMainOver", 2), mmm("beforeAudio", 3), mmm("beforeAudioOver", 2)
  printf "figures: rounds=%d late=%d short=%d", rounds, late, short
  for (name in known) printf " %s=%.6g,%.6g,%.6g", name, lo(name), median(name), hi(name)
  printf "\n"
}' "$tmp/rounds"
