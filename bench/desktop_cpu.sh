#!/usr/bin/env bash
# CPU cost of the game in a real window beside DOSBox running a DOS program with the same
# frame loop (250 frames at 25 per second: 10 seconds each), in one run, all drawing into the
# same Xvfb display with SDL's dummy audio device (which still asks for every sample in real
# time): silent, with music on Nuked and on Woody, and with the sound path playing zeros (no
# emulator): Nuked's path (the device, soxr and the stream) and the path of an emulator that
# synthesises at the device's rate (the device and the stream). Beside them, each emulator's
# flat-out cost from tarnbel_bench_opl (the mean of a run just before the music's runs and one
# just after), so that the music's cost above silent is read against the emulator's own, and
# the CPU a sleeping thread costs each time it wakes.
#
# This machine's CPUs do not run at one speed: the same emulator flat out has measured 38 to
# 68 times real time on different CPUs a minute apart. So the runs are taken in RUNS rounds
# (default 5), each on one CPU (the idlest when it starts), every program of the round pinned
# to it: the game's runs, the emulators flat out, DOSBox and the wake-up probe. Each ratio is
# taken within its round and the figures are the medians over the rounds.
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
  TARNBEL_AUDIO_STATS=1 "$repo/bench/cputime.py" "$tmp/time" taskset -c "$cpu" "$game" --data "$tmp" "$@" \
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

# Each emulator flat out on the round's CPU: the share of a core it takes to make a second of
# sound a second, appended to flat-NAME-$1.
flatOut() {
  taskset -c "$cpu" "$build/bench/tarnbel_bench_opl" --benchmark_filter='^BareEmulator/(nuked|woody)$' \
    --benchmark_min_time=1 --benchmark_format=csv 2>/dev/null >"$tmp/opl.csv"
  for name in nuked woody; do
    grep "^\"BareEmulator/$name\"" "$tmp/opl.csv" | awk -F, '{ printf "%.4f\n", 100 / $NF }' \
      >>"$tmp/flat-$name-$1"
  done
}

# The CPU a thread costs each time it wakes from an 85 ms sleep (the device's buffer), in µs.
wakeProbe() {
  taskset -c "$cpu" python3 -c '
import time
t = time.thread_time()
for _ in range(40): time.sleep(0.085)
print("%.1f" % ((time.thread_time() - t) / 40 * 1e6))'
}

# The idlest CPU over half a second.
idlestCpu() {
  python3 - <<'PY'
import time
def idle():
    out = {}
    for line in open("/proc/stat"):
        f = line.split()
        if f[0].startswith("cpu") and f[0] != "cpu":
            out[int(f[0][3:])] = int(f[4]) + int(f[5])
    return out
a = idle(); time.sleep(0.5); b = idle()
print(max(b, key=lambda c: b[c] - a.get(c, 0)))
PY
}

# A DOSBox that did not run its program (its window refused, a crash) ends at once: say so,
# instead of setting a zero beside the game.
ranItsProgram() {
  awk -v l="$1" 'BEGIN { exit !(match(l, /wall [0-9.]+s/) && substr(l, RSTART + 5, RLENGTH - 6) + 0 >= 5) }'
}
# Runs the loop (run.sh's arguments) on the round's CPU and appends "user sys wall maxrss" to
# the file named first.
dosboxRun() {
  local out=$1 line
  shift
  line=$(taskset -c "$cpu" "$loop/run.sh" "$@")
  if ! ranItsProgram "$line"; then
    if ! kill -0 "$xvfb" 2>/dev/null; then
      echo "the Xvfb display went away; DOSBox runs again on a new one" >&2
      startDisplay
    fi
    line=$(taskset -c "$cpu" "$loop/run.sh" "$@")
  fi
  ranItsProgram "$line" || {
    echo "DOSBox ended at once, without its program, twice: $line" >&2
    exit 1
  }
  sed -E 's/.*user ([0-9.]+)s sys ([0-9.]+)s wall ([0-9.]+)s maxrss ([0-9]+)KB.*/\1 \2 \3 \4/' <<<"$line" >>"$out"
}

# The rounds: the game silent, with music on Nuked (the default) and on Woody, playing zeros
# through Nuked's path and through the device-rate path; each emulator flat out; DOSBox silent
# and with a note sounding on its OPL2; the wake-up probe.
: >"$tmp/stats"
cpus=""
for ((i = 0; i < runs; ++i)); do
  cpu=$(idlestCpu)
  cpus="$cpus $cpu"
  # The emulators flat out just before and just after the music's runs, whose reference they
  # are: the CPU's speed drifts over a round.
  flatOut before
  timeGame --frames 250 --opl none >>"$tmp/silent"
  timeGame --frames 250 >>"$tmp/nuked"
  audioThread "$tmp/thread-nuked"
  timeGame --frames 250 --opl woody >>"$tmp/woody"
  audioThread "$tmp/thread-woody"
  flatOut after
  TARNBEL_SOUND_PATH_ONLY=1 timeGame --frames 250 --opl nuked >>"$tmp/zeros"
  audioThread "$tmp/thread-zeros"
  TARNBEL_SOUND_PATH_ONLY=1 timeGame --frames 250 --opl none >>"$tmp/zeros-device"
  audioThread "$tmp/thread-zeros-device"
  dosboxRun "$tmp/dosbox-silent"
  dosboxRun "$tmp/dosbox-music" music
  wakeProbe >>"$tmp/wake"
done
read -r su ss se _ < <(timeGame --frames 1 --opl none)
# DOSBox starting and stopping with no program, to set its start-up beside the game's.
(cd "$tmp" && taskset -c "$cpu" "$repo/bench/cputime.py" "$tmp/dosbox0" dosbox -c exit >/dev/null 2>&1) || true
read -r zu zs ze _ <"$tmp/dosbox0"
# Every sound run's writes on their sample, none merged: the figures are of a path that works.
late=$(awk '{ for (i = 1; i < NF; ++i) if ($(i + 1) == "writes" && $(i + 2) == "late") n += $i } END { print n + 0 }' "$tmp/stats")
merged=$(awk '{ for (i = 1; i < NF; ++i) if ($(i + 1) == "merged") n += $i } END { print n + 0 }' "$tmp/stats")
closest=$(sed -E 's/.*closest write (-?[0-9]+) ms.*/\1/' "$tmp/stats" | sort -n | head -1)

for name in nuked woody; do
  paste -d' ' "$tmp/flat-$name-before" "$tmp/flat-$name-after" |
    awk '{ printf "%.4f\n", ($1 + $2) / 2 }' >"$tmp/flat-$name"
done

# One line a round: every figure of the round, the games' and DOSBox's as "user sys wall
# maxrss", the rest one number each.
paste -d' ' "$tmp/silent" "$tmp/nuked" "$tmp/woody" "$tmp/zeros" "$tmp/zeros-device" \
  "$tmp/dosbox-silent" "$tmp/dosbox-music" "$tmp/thread-nuked" "$tmp/thread-woody" \
  "$tmp/thread-zeros" "$tmp/thread-zeros-device" "$tmp/flat-nuked" "$tmp/flat-woody" \
  "$tmp/wake" >"$tmp/rounds"

awk -v runs="$runs" -v cpus="$cpus" -v late="$late" -v merged="$merged" -v closest="$closest" \
    -v su="$su" -v ss="$ss" -v se="$se" -v zu="$zu" -v zs="$zs" -v ze="$ze" '
function share(k) { return 100 * ($(k) + $(k + 1)) / $(k + 2) }
function keep(name, v) { value[name, NR] = v }
function each(name, sep,   i, out) {
  for (i = 1; i <= rounds; ++i) out = out sprintf("%s%.2f", i > 1 ? sep : "", value[name, i])
  return out
}
function median(name,   i, n, a, t, j) {
  n = 0
  for (i = 1; i <= rounds; ++i) a[++n] = value[name, i]
  for (i = 2; i <= n; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{
  silent = share(1); nuked = share(5); woody = share(9); zeros = share(13); zerosDevice = share(17)
  dosbox = share(21); dosboxMusic = share(25)
  tn = $29; tw = $30; tz = $31; tzd = $32; nf = $33; wf = $34; wake = $35
  keep("silent", silent); keep("nuked", nuked); keep("woody", woody)
  keep("path", zeros - silent); keep("pathDevice", zerosDevice - silent)
  keep("aboveN", nuked - silent); keep("aboveW", woody - silent)
  keep("nf", nf); keep("wf", wf); keep("overN", (nuked - silent) / nf); keep("overW", (woody - silent) / wf)
  keep("tn", tn); keep("tw", tw); keep("tz", tz); keep("tzd", tzd)
  keep("tnOver", tn / nf); keep("twOver", tw / wf)
  keep("dosbox", dosbox); keep("dosboxMusic", dosboxMusic)
  # What a sound path that cost nothing would reach: the silent window with the emulator flat
  # out added.
  keep("floorN", dosboxMusic / (silent + nf)); keep("floorW", dosboxMusic / (silent + wf))
  keep("dSilent", dosbox / silent); keep("dNuked", dosboxMusic / nuked); keep("dWoody", dosboxMusic / woody)
  keep("wake", wake); keep("wakeShare", wake * 1e-4 * 48000 / 4096)
  keep("silentKB", $4); keep("nukedKB", $8); keep("woodyKB", $12); keep("dosboxKB", $24); keep("dosboxMusicKB", $28)
  keep("silentLoop", 100 * ($1 + $2 - su - ss) / ($3 - se))
  keep("dosboxLoop", 100 * ($21 + $22 - zu - zs) / ($23 - ze))
  keep("loops", (($21 + $22 - zu - zs) / ($23 - ze)) / (($1 + $2 - su - ss) / ($3 - se)))
}
END {
  rounds = NR
  printf "medians of %d rounds, 250 frames a run, each round on one CPU (%s):\n", rounds, substr(cpus, 2)
  printf "tarnbel silent (--opl none):         %.2f%% of one core, %d KB peak\n", median("silent"), median("silentKB")
  printf "tarnbel with music (nuked):          %.2f%% of one core, %d KB peak\n", median("nuked"), median("nukedKB")
  printf "tarnbel with music (woody):          %.2f%% of one core, %d KB peak\n", median("woody"), median("woodyKB")
  printf "  sound runs: %d writes late for their sample, %d merged; the closest came %d ms ahead\n", late, merged, closest
  printf "  the sound path alone (zeros above silent): nuked and woody (through soxr) %.3f%%, at the device rate (mame, satoh) %.3f%% of one core\n", median("path"), median("pathDevice")
  printf "  a thread waking from an 85 ms sleep costs %.1f us of CPU: the device thread'\''s 11.7 wake-ups a second alone are %.3f%% of one core\n", median("wake"), median("wakeShare")
  printf "  the music above silent (nuked): %.3f%% of one core, %.2f x nuked flat out (%.3f%%); the rounds: %s\n", median("aboveN"), median("overN"), median("nf"), each("overN", " ")
  printf "  the music above silent (woody): %.3f%% of one core, %.2f x woody flat out (%.3f%%)\n", median("aboveW"), median("overW"), median("wf")
  printf "  SDL audio thread alone: zeros %.3f%% (at the device rate %.3f%%), nuked %.3f%% (%.2f x flat out), woody %.3f%% (%.2f x flat out) of one core\n", median("tz"), median("tzd"), median("tn"), median("tnOver"), median("tw"), median("twOver")
  printf "dosbox, the same loop, silent:       %.1f%% of one core, %d KB peak\n", median("dosbox"), median("dosboxKB")
  printf "dosbox, the loop with a note:        %.1f%% of one core, %d KB peak\n", median("dosboxMusic"), median("dosboxMusicKB")
  printf "dosbox / tarnbel share of a core, silent: %.1fx; with music: %.1fx (nuked), %.1fx (woody)\n", median("dSilent"), median("dNuked"), median("dWoody")
  printf "  with a sound path that cost nothing (silent + the emulator flat out): %.1fx (nuked), %.1fx (woody)\n", median("floorN"), median("floorW")
  printf "the running loops, start-up and exit taken off both: tarnbel %.2f%%, dosbox %.2f%% of one core: %.1fx\n", median("silentLoop"), median("dosboxLoop"), median("loops")
  printf "figures:"
  split("silent nuked woody silentKB nukedKB woodyKB path pathDevice wake wakeShare aboveN aboveW nf wf overN overW tn tw tz tzd tnOver twOver dosbox dosboxMusic dosboxKB dosboxMusicKB dSilent dNuked dWoody floorN floorW silentLoop dosboxLoop loops", names, " ")
  for (i = 1; i in names; ++i) printf " %s=%.6g", names[i], median(names[i])
  printf " late=%d merged=%d closest=%d rounds=%d overNRounds=%s\n", late, merged, closest, rounds, each("overN", ",")
}' "$tmp/rounds"
