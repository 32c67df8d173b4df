#!/usr/bin/env bash
# Measures the figures of docs/performance.md in one run and writes it, with its plot:
#   bench/performance.sh [build dir, default build/release]
# Takes about 20 minutes, 10 of them a long window session (LONG_MINUTES sets its length).
# Needs the default preset built (with the benchmarks), xvfb, dosbox and gnuplot
# (apt-get install -y xvfb dosbox gnuplot-nox), and the DOSBox reference loop (see
# desktop_cpu.sh). Every comparison is a ratio of figures taken in this same run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/release}
loop=${DOSBOX_LOOP_DIR:-$repo/../shared/peers/dosbox-loop}
out=$repo/docs/performance.md
plot=$repo/docs/performance.png
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
game=$build/src/app/tarnbel
data=$build/data

# The smallest wall time of `runs` runs of a command, in milliseconds.
fastest() {
  local runs=$1
  shift
  python3 - "$runs" "$@" <<'PY'
import subprocess, sys, time
runs = int(sys.argv[1]); cmd = sys.argv[2:]
best = min((lambda s: (subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL), time.perf_counter() - s)[1])(time.perf_counter()) for _ in range(runs))
print(f"{best * 1000:.1f}")
PY
}

echo "== the whole frame beside two frame copies"
"$build/bench/tarnbel_bench_game" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$tmp/game.csv"
median() { grep "^\"$1_median\"" "$tmp/game.csv" | cut -d, -f4; }  # CPU time, microseconds
copies=$(awk -v c="$(median "twoFrameCopies")" 'BEGIN { printf "%.2f", c }')
# One frame of a world: (a run of 1001 frames - a run of 1) / 1000, and that over the copies.
perFrame() { awk -v a="$(median "$1/1")" -v b="$(median "$1/1001")" 'BEGIN { printf "%.2f", (b - a) / 1000 }'; }
overCopies() { awk -v f="$1" -v c="$copies" 'BEGIN { printf "%.2f", f / c }'; }
frameUs=$(perFrame gameRun) lanternsUs=$(perFrame lanternsRun) crowdUs=$(perFrame crowdRun)
ratio=$(overCopies "$frameUs") lanternsRatio=$(overCopies "$lanternsUs") crowdRatio=$(overCopies "$crowdUs")

echo "== headless: frames a second and the start"
python3 - "$game" "$data" >"$tmp/headless" <<'PY'
import subprocess, sys, time
game, data = sys.argv[1], sys.argv[2]
def best(args, n):
    r = 1e9
    for _ in range(n):
        s = time.perf_counter()
        subprocess.run([game, "--data", data, "--headless"] + args, stdout=subprocess.DEVNULL)
        r = min(r, time.perf_counter() - s)
    return r
start = best(["--frames", "1"], 20)
long = best(["--frames", "25001"], 3)
print(f"{start * 1000:.1f} {25000 / (long - start):.0f}")
PY
read -r startMs fps <"$tmp/headless"
dosboxStartMs=$(cd "$tmp" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy fastest 3 dosbox -c exit)

echo "== music rendering"
"$build/bench/tarnbel_bench_opl" --benchmark_filter='BareEmulator|Renderer' --benchmark_min_time=0.5 \
  --benchmark_format=csv 2>/dev/null >"$tmp/opl.csv"
rate() { grep "^\"$1\"" "$tmp/opl.csv" | awk -F, '{ printf "%.0f", $NF }'; }

echo "== the desktop game beside DOSBox"
"$repo/bench/desktop_cpu.sh" "$build" | tee "$tmp/desktop"
# A figure of desktop_cpu.sh's "figures:" line, by name; rounded to `digits` decimals if given.
fig() {
  local v
  v=$(grep '^figures:' "$tmp/desktop" | tr ' ' '\n' | sed -n "s/^$1=//p")
  if [ -n "${2:-}" ]; then awk -v v="$v" -v d="$2" 'BEGIN { printf "%.*f", d, v }'; else echo "$v"; fi
}

echo "== a long window session"
longMinutes=${LONG_MINUTES:-10}
"$repo/bench/long_window.sh" "$longMinutes" "$build" | tee "$tmp/long"
longSound=$(grep '^tarnbel: sound:' "$tmp/long")
longLate=$(sed -E 's/.* ([0-9]+) writes late.*/\1/' <<<"$longSound")
longMerged=$(sed -E 's/.* ([0-9]+) merged while.*/\1/' <<<"$longSound")
longMoved=$(sed -E 's/.* (-?[0-9]+) ms moved.*/\1/' <<<"$longSound")
read -r longLow longHigh < <(sed -nE 's/^after the start: lowest ([0-9]+) KB, highest ([0-9]+) KB/\1 \2/p' "$tmp/long")

# The page in headless Chromium, where the web build and Playwright are there.
pageRows=""
if [ -f "$repo/build/web/tarnbel.wasm" ] && [ -d "$repo/tests/web/node_modules/playwright-core" ]; then
  echo "== the page in Chromium"
  node "$repo/bench/web_cpu.js" "$repo/build/web" | tee "$tmp/web"
  read -r _ wsAll wsMain wsPollW wsPollC wmAll wmMain wmPollW wmPollC wpAll wpMain wpPollW wpPollC \
    < <(grep '^figures:' "$tmp/web")
  pollingText() { [ "$1" = 0 ] && echo "no gamepad polling (0 wake-ups)" || echo "polling thread $1 wake-ups a second, $2 %"; }
  pageRows="| the page, silent, its Gamepad off (as on a first visit) | all of Chromium $wsAll % of a core, the page's main thread $wsMain %; $(pollingText "$wsPollW" "$wsPollC") | \`node bench/web_cpu.js\`, 250 frames in headless Chromium |
| the page with its sound, Gamepad off | all of Chromium $wmAll %, main thread $wmMain %; $(pollingText "$wmPollW" "$wmPollC") | |
| the page, silent, Gamepad on and a pad announced | all of Chromium $wpAll %, main thread $wpMain %; $(pollingText "$wpPollW" "$wpPollC") | the switch kept on, a \`gamepadconnected\` event as the page loads |"
fi

cat >"$tmp/plot.dat" <<DAT
"two frame copies" $copies
"a whole frame" $frameUs
DAT
cat >"$tmp/cpu.dat" <<DAT
"tarnbel silent" $(fig silent 2)
"tarnbel, Nuked" $(fig nuked 2)
"tarnbel, Woody" $(fig woody 2)
"tarnbel, zeros" $(awk -v a="$(fig silent)" -v b="$(fig path)" 'BEGIN { printf "%.2f", a + b }')
"DOSBox silent" $(fig dosbox 2)
"DOSBox, a note" $(fig dosboxMusic 2)
DAT
gnuplot <<GP
set terminal pngcairo size 1000,460 font "sans,10"
set output "$plot"
set multiplot layout 1,2
set style fill solid 0.7
set boxwidth 0.6
set grid ytics
set title "CPU per frame (microseconds; the limit is twice the copies)"
set yrange [0:*]
plot "$tmp/plot.dat" using 0:2:xtic(1) with boxes notitle, 2 * $copies with lines title "limit"
set title "Desktop CPU, % of one core (10 s in a window)"
set xtics rotate by -25
plot "$tmp/cpu.dat" using 0:2:xtic(1) with boxes notitle
unset multiplot
GP

machine=$(lscpu | sed -n 's/^Model name: *//p' | head -1)
# The sections that record a change's before and after, which no later run can measure again,
# are kept as they are.
kept=$(sed -n '/^## Before and after:/,$p' "$out" 2>/dev/null || true)
cat >"$out" <<MD
# Performance

Measured by \`bench/performance.sh\` on $(date -u +%Y-%m-%d) on a $(nproc)-thread $machine, shared
with other work, so figures are ratios taken in one run. To reproduce: build the default
preset, install \`xvfb dosbox gnuplot-nox\`, run \`bench/performance.sh\`.

![frame cost against the copy limit, and the desktop's CPU against DOSBox](performance.png)

| figure | value | how |
|---|---|---|
| one whole frame of the demo (room unchanged, three actors with labels, four ticks with the music's) | $frameUs µs CPU | \`tarnbel_bench_game\`: (1001 frames - 1 frame) / 1000 |
| two plain 64000-byte copies | $copies µs CPU | \`tarnbel_bench_game\`, twoFrameCopies |
| frame / copies | $ratio (goal: 1.5) | |
| one whole frame of the Lanterns, as it starts | $lanternsUs µs CPU: $lanternsRatio x the copies (goal: 2) | \`tarnbel_bench_game\`, lanternsRun |
| one whole frame with 64 labelled actors in one room | $crowdUs µs CPU: $crowdRatio x the copies (goal: 6) | \`tarnbel_bench_game\`, crowdRun |
| headless game | $fps frames a second | whole process, 25000 frames, fastest of 3 |
| start to the first presented frame (and the exit) | $startMs ms | whole process, \`--frames 1\`, fastest of 20 |
| DOSBox starting and stopping | $dosboxStartMs ms | \`dosbox -c exit\`, fastest of 3 |
| music: Nuked OPL3 | $(rate Renderer/nuked) x real time (bare emulator $(rate BareEmulator/nuked)) | \`tarnbel_bench_opl\` |
| music: MAME core | $(rate Renderer/mame) x (bare $(rate BareEmulator/mame)) | |
| music: Satoh core | $(rate Renderer/satoh) x (bare $(rate BareEmulator/satoh)) | |
| music: Woody core | $(rate Renderer/woody) x (bare $(rate BareEmulator/woody)) | |
| music: Ken's emulator | $(rate Renderer/ken) x (bare $(rate BareEmulator/ken)) | |
| desktop, silent (\`--opl none\`) | $(fig silent 2) % of a core, $(fig silentKB 0) KB peak | \`bench/desktop_cpu.sh\`, 250 frames under Xvfb, median of $(fig rounds) rounds, each round's programs pinned to one CPU |
| desktop, music on Nuked | $(fig nuked 2) % of a core, $(fig nukedKB 0) KB peak | |
| desktop, music on Woody | $(fig woody 2) % of a core | |
| Nuked flat out / Woody flat out | $(fig nf 3) % / $(fig wf 3) % of a core | 100 / the bare emulator's real-time factor in \`tarnbel_bench_opl\`, on the round's CPU, the mean of a run before the music's runs and one after |
| music above silent, Nuked | $(fig aboveN 3) % of a core: $(fig overN 2) x Nuked flat out (goal: at most 1.1); the rounds: $(fig overNRounds | tr , ' ') | each round's own ratio |
| music above silent, Woody | $(fig aboveW 3) % of a core: $(fig overW 2) x Woody flat out | |
| the sound path's own cost, Nuked's and Woody's (zeros through the device, soxr and the stream, above silent) | $(fig path 3) % of a core (goal: under 0.1) | \`TARNBEL_SOUND_PATH_ONLY=1 --opl nuked\` |
| the sound path's own cost at the device's rate, MAME's and Satoh's (the device and the stream) | $(fig pathDevice 3) % of a core | \`TARNBEL_SOUND_PATH_ONLY=1 --opl none\` |
| a thread waking from an 85 ms sleep | $(fig wake 1) µs of CPU: the device thread's 11.7 wake-ups a second cost $(fig wakeShare 3) % of a core | a Python thread sleeping 40 times, on the round's CPU |
| SDL's audio thread alone (its CPU time counted per thread): zeros through soxr, zeros at the device's rate, Nuked, Woody | $(fig tz 3) %, $(fig tzd 3) %, $(fig tn 3) % ($(fig tnOver 2) x Nuked flat out), $(fig tw 3) % ($(fig twOver 2) x Woody flat out) | \`/proc/self/task/ID/schedstat\`, reported by \`TARNBEL_AUDIO_STATS=1\` |
| a window session of $longMinutes minutes with music, SDL's disk driver taking the sound | $longLate writes late for their sample, $longMerged merged; resident memory $longLow to $longHigh KB from 30 s to the end; $longMoved ms moved for the device's slower clock | \`bench/long_window.sh $longMinutes\`, memory read every 30 s |
| the window's sound runs | $(fig late) writes late for their sample, $(fig merged) merged; the closest write $(fig closest) ms ahead of its sample | \`TARNBEL_AUDIO_STATS=1\`, 200 ms latency |
| DOSBox, the same loop, silent | $(fig dosbox 2) % of a core, $(fig dosboxKB 0) KB peak | \`../shared/peers/dosbox-loop/run.sh\`, on the round's CPU |
| DOSBox, the loop sounding a note | $(fig dosboxMusic 2) % of a core, $(fig dosboxMusicKB 0) KB peak | \`run.sh music\` |
| DOSBox / tarnbel, silent | $(fig dSilent 1) x (goal: 10) | |
| the running loops alone (each one's start-up and exit taken off: a 1-frame run, \`dosbox -c exit\`) | tarnbel $(fig silentLoop 2) %, DOSBox $(fig dosboxLoop 2) %: $(fig loops 1) x | |
| DOSBox / tarnbel, with music (Nuked) | $(fig dNuked 1) x (goal: 5); with a sound path that cost nothing, $(fig floorN 1) x | the silent window plus the emulator flat out, each round's own |
| DOSBox / tarnbel, with music (Woody) | $(fig dWoody 1) x (goal: 15); with a sound path that cost nothing, $(fig floorW 1) x | |
$pageRows

The renderer adds nothing measurable to its emulator: it renders in blocks between writes,
with no per-sample call and no allocation. Nuked is the cycle-exact emulator and the default;
on a slow machine \`--opl woody\` sounds nearly the same for a twentieth of the cost.

The window wakes only for the ticks that bring a frame (it learns their spacing from the
ticks after which the picture changes) and takes the ticks between in a burst, with sound as
well as silent: a wake-up costs more here than a frame. Each write still carries its own
tick's time, and the stream runs 200 ms behind machine time, which covers the burst (up to
50 ms), the device's 4096-sample buffer (85 ms at 48 kHz: the audio thread wakes 12 times a
second) and soxr's 1024-sample pulls, so that no write comes late for its sample. The sound
path's own cost is what the window costs playing zeros through all of it, above silent.

This machine's CPUs do not run at one speed (the same emulator flat out has measured 38 to 68
times real time on different CPUs a minute apart), so each round of \`desktop_cpu.sh\` pins
all its programs to one CPU, and every ratio is taken within its round.

Nuked renders in blocks between writes, 4096 samples a wake-up, and SDL's audio thread takes
$(fig tnOver 2) times the bare emulator's CPU: what the path adds is the device thread's waking and
soxr, and the emulator's own work done cold after each sleep. On this machine the
rounds' own ratios spread widely (the table gives each). A thread that wakes from a sleep
costs $(fig wake 1) µs of CPU here each time (the system's own work: the probe does nothing else),
so the device's 11.7 wake-ups a second cost $(fig wakeShare 3) % of a core before a sample is
made; soxr adds its work, done cold after each sleep: SDL's audio thread playing zeros
costs $(fig tz 3) % through soxr and $(fig tzd 3) % at the device's rate. MAME's and Satoh's cores make the device's
rate themselves and need no soxr: their path costs $(fig pathDevice 3) %. Woody's and Ken's
emulators keep their rate's tables in the library's globals, shared by every chip of theirs
in the process (a WAV's chip at 49716 Hz beside the device's would retune the device's notes),
so they run at the chip's rate and through soxr: Woody's music, a twentieth of Nuked's
cost, is mostly that path.

Against DOSBox sounding a note, the floor is the silent window plus the emulator's own cost:
a sound path that cost nothing would reach $(fig floorN 1) x on Nuked and $(fig floorW 1) x on
Woody on this machine, where the silent window's 25 wake-ups a second (each with its frame and
the display's round trip) cost what they cost.

Chromium polls the pads on a thread of its own (240 wake-ups a second) from the moment a page
listens for \`gamepadconnected\` or \`gamepaddisconnected\` or calls \`navigator.getGamepads()\`, and
goes on while the page listens; the listeners removed, the polling stops, even after the pads
were asked for. So the page's gamepad is the player's choice, its Gamepad button: off, as on a first
visit, the page holds no gamepad listener and never asks for the pads, and the thread does not
wake. On, the page listens, and asks for the pads only once a \`gamepadconnected\` event has
said one is there and no more once the last has gone; the polling is then what the browser
charges for hearing a pad arrive, in its browser process.
MD
if [ -n "$kept" ]; then printf '\n%s\n' "$kept" >>"$out"; fi
echo "wrote $out and $plot"
