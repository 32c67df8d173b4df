#!/usr/bin/env bash
# Measures the figures of docs/performance.md in one run and writes it, with its plot:
#   bench/performance.sh [build dir, default build/release]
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
one=$(median "gameRun/1") thousand=$(median "gameRun/1001")
copies=$(awk -v c="$(median "twoFrameCopies")" 'BEGIN { printf "%.2f", c }')
frameUs=$(awk -v a="$one" -v b="$thousand" 'BEGIN { printf "%.2f", (b - a) / 1000 }')
ratio=$(awk -v f="$frameUs" -v c="$copies" 'BEGIN { printf "%.2f", f / c }')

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
read -r _ silentPct nukedPct woodyPct dosboxPct dosboxMusicPct silentKB nukedKB dosboxKB dosboxMusicKB \
  silentLoopPct dosboxLoopPct pathPct nukedAbovePct woodyAbovePct nukedFlatPct woodyFlatPct \
  nukedOverFlat woodyOverFlat lateWrites mergedWrites closestMs desktopRuns \
  threadZerosPct threadNukedPct threadWoodyPct threadNukedOverFlat threadWoodyOverFlat \
  < <(grep '^figures:' "$tmp/desktop")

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
"tarnbel silent" $silentPct
"tarnbel, Nuked" $nukedPct
"tarnbel, Woody" $woodyPct
"tarnbel, zeros" $(awk -v a="$silentPct" -v b="$pathPct" 'BEGIN { printf "%.2f", a + b }')
"DOSBox silent" $dosboxPct
"DOSBox, a note" $dosboxMusicPct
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
| frame / copies | $ratio (goal: 2) | |
| headless game | $fps frames a second | whole process, 25000 frames, fastest of 3 |
| start to the first presented frame (and the exit) | $startMs ms | whole process, \`--frames 1\`, fastest of 20 |
| DOSBox starting and stopping | $dosboxStartMs ms | \`dosbox -c exit\`, fastest of 3 |
| music: Nuked OPL3 | $(rate Renderer/nuked) x real time (bare emulator $(rate BareEmulator/nuked)) | \`tarnbel_bench_opl\` |
| music: MAME core | $(rate Renderer/mame) x (bare $(rate BareEmulator/mame)) | |
| music: Satoh core | $(rate Renderer/satoh) x (bare $(rate BareEmulator/satoh)) | |
| music: Woody core | $(rate Renderer/woody) x (bare $(rate BareEmulator/woody)) | |
| music: Ken's emulator | $(rate Renderer/ken) x (bare $(rate BareEmulator/ken)) | |
| desktop, silent (\`--opl none\`) | $silentPct % of a core, $silentKB KB peak | \`bench/desktop_cpu.sh\`, 250 frames under Xvfb, median of $desktopRuns runs |
| desktop, music on Nuked | $nukedPct % of a core, $nukedKB KB peak | |
| desktop, music on Woody | $woodyPct % of a core | |
| the sound path's own cost (zeros through the device, soxr and the stream, above silent) | $pathPct % of a core (goal: under 0.1) | \`TARNBEL_SOUND_PATH_ONLY=1 --opl none\` |
| Nuked flat out / Woody flat out | $nukedFlatPct % / $woodyFlatPct % of a core | 100 / the bare emulator's real-time factor in \`tarnbel_bench_opl\`, this run |
| music above silent, Nuked | $nukedAbovePct % of a core: $nukedOverFlat x Nuked flat out (goal: at most 1.1) | |
| music above silent, Woody | $woodyAbovePct % of a core: $woodyOverFlat x Woody flat out | |
| SDL's audio thread alone (its CPU time counted per thread): zeros, Nuked, Woody | $threadZerosPct %, $threadNukedPct % ($threadNukedOverFlat x Nuked flat out), $threadWoodyPct % ($threadWoodyOverFlat x Woody flat out) | \`/proc/self/task/ID/schedstat\`, reported by \`TARNBEL_AUDIO_STATS=1\` |
| the window's sound runs | $lateWrites writes late for their sample, $mergedWrites merged; the closest write $closestMs ms ahead of its sample | \`TARNBEL_AUDIO_STATS=1\`, 200 ms latency |
| DOSBox, the same loop, silent | $dosboxPct % of a core, $dosboxKB KB peak | \`../shared/peers/dosbox-loop/run.sh\` |
| DOSBox, the loop sounding a note | $dosboxMusicPct % of a core, $dosboxMusicKB KB peak | \`run.sh music\` |
| DOSBox / tarnbel, silent | $(awk -v a="$dosboxPct" -v b="$silentPct" 'BEGIN { printf "%.1f", a / b }') x (goal: 10) | |
| the running loops alone (each one's start-up and exit taken off: a 1-frame run, \`dosbox -c exit\`) | tarnbel $silentLoopPct %, DOSBox $dosboxLoopPct %: $(awk -v a="$dosboxLoopPct" -v b="$silentLoopPct" 'BEGIN { printf "%.1f", a / b }') x | |
| DOSBox / tarnbel, with music (Nuked) | $(awk -v a="$dosboxMusicPct" -v b="$nukedPct" 'BEGIN { printf "%.1f", a / b }') x (goal: 5; DOSBox's note against our tune: the emulator's own cost, 1 / its real-time factor, is the floor) | |
| DOSBox / tarnbel, with music (Woody) | $(awk -v a="$dosboxMusicPct" -v b="$woodyPct" 'BEGIN { printf "%.1f", a / b }') x (goal: 15) | |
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

Chromium polls the pads on a thread of its own (240 wake-ups a second) from the moment a page
listens for \`gamepadconnected\` or \`gamepaddisconnected\` or calls \`navigator.getGamepads()\`, and
goes on while the page listens; the listeners removed, the polling stops, even after the pads
were asked for. So the page's gamepad is the player's choice, its Gamepad button: off, as on a first
visit, the page holds no gamepad listener and never asks for the pads, and the thread does not
wake. On, the page listens, and asks for the pads only once a \`gamepadconnected\` event has
said one is there and no more once the last has gone; the polling is then what the browser
charges for hearing a pad arrive, in its browser process.
MD
echo "wrote $out and $plot"
