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
# The Silent Bell along its golden walk: (801 frames - 1) / 800, beside a frame of the Lanterns.
questUs=$(awk -v a="$(median "questRun/1")" -v b="$(median "questRun/801")" 'BEGIN { printf "%.2f", (b - a) / 800 }')
questRatio=$(awk -v q="$questUs" -v l="$lanternsUs" 'BEGIN { printf "%.2f", q / l }')

echo "== headless: frames a second and the start"
python3 - "$game" "$data" "$build/worlds/quest" >"$tmp/headless" <<'PY'
import subprocess, sys, time
game, data, quest = sys.argv[1], sys.argv[2], sys.argv[3]
def best(args, n):
    r = 1e9
    for _ in range(n):
        s = time.perf_counter()
        subprocess.run([game, "--data", data, "--headless"] + args, stdout=subprocess.DEVNULL)
        r = min(r, time.perf_counter() - s)
    return r
start = best(["--frames", "1"], 20)
long = best(["--frames", "25001"], 3)
data = quest
questStart = best(["--frames", "1"], 20)
questLong = best(["--frames", "25001"], 3)
print(f"{start * 1000:.1f} {25000 / (long - start):.0f} {25000 / (questLong - questStart):.0f}")
PY
read -r startMs fps questFps <"$tmp/headless"
dosboxStartMs=$(cd "$tmp" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy fastest 3 dosbox -c exit)

echo "== the finish check"
"$build/bench/tarnbel_bench_finish" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$tmp/finish.csv"
finishField() { grep "^\"$1_median\"" "$tmp/finish.csv" | cut -d, -f"$2"; }
finishMs=$(awk -v t="$(finishField finishCheck 4)" 'BEGIN { printf "%.1f", t }')
finishStates=$(awk -v n="$(finishField finishCheck 11)" 'BEGIN { printf "%d", n }')
finishRatio=$(awk -v f="$finishMs" -v m="$(finishField mapCheck 4)" 'BEGIN { printf "%.0f", f / m }')

echo "== the finish check's witness"
"$build/bench/tarnbel_bench_witness" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null >"$tmp/witness.csv"
witnessField() { grep "^\"$1/process_time_median\"" "$tmp/witness.csv" | cut -d, -f"$2"; }
witnessMs=$(awk -v t="$(witnessField witnessQuest 4)" 'BEGIN { printf "%.2f", t }')
witnessTicks=$(awk -v n="$(witnessField witnessQuest 11)" 'BEGIN { printf "%d", n }')
witnessRatio=$(awk -v w="$witnessMs" -v r="$(witnessField replayQuest 4)" 'BEGIN { printf "%.1f", w / r }')
witnessSearch=$(awk -v t="$(witnessField searchQuest 4)" 'BEGIN { printf "%.1f", t }')

echo "== music rendering"
"$build/bench/tarnbel_bench_opl" --benchmark_filter='BareEmulator|Renderer' --benchmark_min_time=0.5 \
  --benchmark_format=csv 2>/dev/null >"$tmp/opl.csv"
rate() { grep "^\"$1\"" "$tmp/opl.csv" | awk -F, '{ printf "%.0f", $NF }'; }

echo "== the desktop game beside DOSBox"
DOSBOX_LOOP_DIR=$loop "$repo/bench/desktop_cpu.sh" "$build" | tee "$tmp/desktop"
# A figure of desktop_cpu.sh's "figures:" line by name: its median, rounded to `digits`
# decimals if given; mmm NAME DIGITS gives "min / median / max".
figAll() { grep '^figures:' "$tmp/desktop" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
fig() {
  local v
  v=$(figAll "$1" | awk -F, '{ print NF == 3 ? $2 : $1 }')
  if [ -n "${2:-}" ]; then awk -v v="$v" -v d="$2" 'BEGIN { printf "%.*f", d, v }'; else echo "$v"; fi
}
mmm() { figAll "$1" | awk -F, -v d="$2" '{ printf "%.*f / %.*f / %.*f", d, $1, d, $2, d, $3 }'; }
load=$(uptime | sed 's/.*load average: //')
# With BEFORE_GAME (see desktop_cpu.sh), the earlier build's music in the same rounds.
beforeRow=""
if [ -n "$(figAll before)" ]; then
  beforeRow="| the build before the sound moved to the main flow, music on Nuked | $(mmm beforeOver 2) x Nuked flat out above silent: the main flow $(mmm beforeMainOver 2) x, SDL's audio thread (which rendered) $(mmm beforeAudioOver 2) x | \`BEFORE_GAME\`, the same rounds, against this build's silent run |
"
fi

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

if [ -z "$pageRows" ] && [ -f "$out" ]; then
  # No web build here: the page's rows of the last run are kept, and say so.
  pageRows=$(grep '^| the page' "$out" | sed 's/ |$/ (an earlier run: no web build in this one) |/' || true)
fi

cat >"$tmp/plot.dat" <<DAT
"two frame copies" $copies
"a whole frame" $frameUs
DAT
cat >"$tmp/cpu.dat" <<DAT
"tarnbel silent" $(fig silent 2)
"tarnbel, Nuked" $(fig nuked 2)
"tarnbel, MAME" $(fig mame 2)
"tarnbel, Woody" $(fig woody 2)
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
set title "Desktop CPU in steady state, % of one core (medians)"
set xtics rotate by -25
plot "$tmp/cpu.dat" using 0:2:xtic(1) with boxes notitle
unset multiplot
GP

echo "== a --watch reload: packing the sources and replaying a session of 1, 10 and 60 minutes"
# What a reload does before the new picture, in-process as the window does it: the sources
# checked and packed, the session's input read back and the machine taken through it to the
# tick it was at; every frame drawn whole (as before the unseen frames were left undrawn)
# beside the reload as it is, in the same run.
"$build/bench/tarnbel_bench_reload" --benchmark_format=csv 2>/dev/null >"$tmp/reload.csv"
reload() { grep "^\"$1/$2/$3/" "$tmp/reload.csv" | cut -d, -f3 | xargs printf '%.1f'; }
for m in 0 1 10 60; do
  eval "d${m}w=\$(reload reloadDemo $m 0) d${m}=\$(reload reloadDemo $m 1)"
  eval "l${m}w=\$(reload reloadLanterns $m 0) l${m}=\$(reload reloadLanterns $m 1)"
done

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
| the finish check of a quest of 64 actors, 64 flags and 100 events ($finishStates states) | $finishMs ms CPU: $finishRatio x the map's own checks (goal: under 1000 ms) | \`tarnbel_bench_finish\`, finishCheck and mapCheck, medians of 5 |
| The Silent Bell's witness planned and played to its ending ($witnessTicks ticks) | $witnessMs ms CPU: $witnessRatio x a headless replay of its recording; its sources' checks and search $witnessSearch ms | \`tarnbel_bench_witness\`, witnessQuest, replayQuest and searchQuest, medians of 5 |
| one whole frame of The Silent Bell along its golden walk, its events firing | $questUs µs CPU: $questRatio x a frame of the Lanterns (goal: at most 1.2) | \`tarnbel_bench_game\`, questRun: (801 frames - 1 frame) / 800 |
| headless game | $fps frames a second; The Silent Bell $questFps (goal: above 100,000) | whole process, 25000 frames (less 1), fastest of 3 |
| start to the first presented frame (and the exit) | $startMs ms | whole process, \`--frames 1\`, fastest of 20 |
| DOSBox starting and stopping | $dosboxStartMs ms | \`dosbox -c exit\`, fastest of 3 |
| music: Nuked OPL3 | $(rate Renderer/nuked) x real time (bare emulator $(rate BareEmulator/nuked)) | \`tarnbel_bench_opl\` |
| music: MAME core | $(rate Renderer/mame) x (bare $(rate BareEmulator/mame)) | |
| music: Satoh core | $(rate Renderer/satoh) x (bare $(rate BareEmulator/satoh)) | |
| music: Woody core | $(rate Renderer/woody) x (bare $(rate BareEmulator/woody)) | |
| music: Ken's emulator | $(rate Renderer/ken) x (bare $(rate BareEmulator/ken)) | |
| desktop, silent (\`--opl none\`), steady state | $(mmm silent 3) % of a core (min / median / max), $(fig silentKB 0) KB peak; the X server beside it $(mmm silentX 3) % | \`bench/desktop_cpu.sh\`: each run's CPU (every thread) from 4 s to 9.5 s of its 10 s, under Xvfb, $(fig rounds) rounds, each round's programs pinned to one CPU; machine load $load |
| desktop, music on Nuked / MAME / Satoh / Woody | $(fig nuked 3) / $(fig mame 3) / $(fig satoh 3) / $(fig woody 3) % of a core (medians); the X server $(fig nukedX 3) / $(fig mameX 3) / $(fig satohX 3) / $(fig woodyX 3) % | |
| each emulator flat out on the song's writes: Nuked / MAME / Satoh / Woody | $(fig nukedFlat 3) / $(fig mameFlat 3) / $(fig satohFlat 3) / $(fig woodyFlat 3) % of a core | 100 / \`SongBare\`'s real-time factor in \`tarnbel_bench_opl\`, on the round's CPU, the mean of a run before the music's runs and one after |
| music above silent, Nuked | $(mmm nukedOver 2) x Nuked flat out (goal: at most 1.1): the main flow $(mmm nukedMainOver 2) x, SDL's audio thread $(mmm nukedAudioOver 3) x | each round's own ratio; threads by their CPU time in the window |
| music above silent, MAME | $(mmm mameOver 2) x: the main flow $(mmm mameMainOver 2) x, the audio thread $(mmm mameAudioOver 3) x | at the device's rate, no soxr |
| music above silent, Satoh | $(mmm satohOver 2) x: the main flow $(mmm satohMainOver 2) x, the audio thread $(mmm satohAudioOver 3) x | at the device's rate, no soxr |
| music above silent, Woody | $(mmm woodyOver 2) x: the main flow $(mmm woodyMainOver 2) x, the audio thread $(mmm woodyAudioOver 3) x | through soxr |
$beforeRow| Nuked's sound path alone (zeros through the stream, soxr, the ring and the device, above silent) | $(mmm path 3) % of a core; SDL's audio thread, which only copies, $(mmm zerosAudio 4) % | \`TARNBEL_SOUND_PATH_ONLY=1 --opl nuked\` |
| the window's sound runs | $(fig late) writes late for their sample, $(fig short) samples the device took before they were rendered | \`TARNBEL_AUDIO_STATS=1\`, 200 ms latency |
| a window session of $longMinutes minutes with music, SDL's disk driver taking the sound | $longLate writes late for their sample, $longMerged merged; resident memory $longLow to $longHigh KB from 30 s to the end; $longMoved ms moved for the device's slower clock | \`bench/long_window.sh $longMinutes\`, memory read every 30 s |
| DOSBox, the same loop, silent, steady state | $(mmm dosbox 2) % of a core, $(fig dosboxKB 0) KB peak; the X server $(mmm dosboxX 3) % | \`../shared/peers/dosbox-loop/run.sh\` from 4 s to 9.5 s, on the round's CPU |
| DOSBox, the loop sounding a note | $(mmm dosboxMusic 2) % of a core; the X server $(mmm dosboxMusicX 3) % | \`run.sh music\` |
| DOSBox / tarnbel, silent | $(mmm dSilent 1) x (goal: 12) | each round's own ratio |
| DOSBox's note / tarnbel's music | Nuked $(mmm dnuked 1) x; MAME $(mmm dmame 1) x; Satoh $(mmm dsatoh 1) x; Woody $(mmm dwoody 1) x | |
| the same with a sound path that cost nothing (silent plus the emulator flat out) | Nuked $(fig floornuked 1) x, MAME $(fig floormame 1) x, Satoh $(fig floorsatoh 1) x, Woody $(fig floorwoody 1) x (medians) | |
$pageRows

The renderer adds nothing measurable to its emulator: it renders in blocks between writes,
with no per-sample call and no allocation. Nuked is the cycle-exact emulator and the default;
on a slow machine \`--opl woody\` sounds nearly the same for a twentieth of the cost.

Every desktop figure is steady state. Earlier versions of this page timed whole runs of 10 s
and took DOSBox's start-up off with a run of \`dosbox -c exit\`: DOSBox's start-up alone is
about 0.6 s of CPU, half of its whole run, and a correction that had itself failed (it once
ended after 14 ms) went unnoticed, so the silent ratio read 11 to 20 x and the music's 3.2 to
4.3 x. Now each program's CPU is read per thread from the system between 4 s and 9.5 s of its
run, inside its loop for the game and DOSBox alike; a run whose window does not fall inside
its loop (the program ended first, DOSBox did not run its program, or start-up ran into the
window) stops the bench with an error instead of giving a figure. The X server's CPU over the
same window is given beside each client's: the game sends it every frame that changes, DOSBox
nothing when its loop rewrites the same bytes. There is no real X server on this machine, so
the window's figures are Xvfb's.

The window wakes only for the ticks that bring a frame and takes the ticks between in a burst,
with sound as well as silent. The sound is rendered on the main flow as the host goes to sleep
after each frame's burst (one chip, one thread, the frame's 2000 samples at once), resampled by
soxr where the emulator cannot make the device's rate, and put in a ring SDL's audio thread only
copies from; the stream runs 200 ms behind machine time, which covers the burst (up to 50 ms),
the device's 4096-sample buffer (85 ms at 48 kHz) and soxr's look-ahead. So the emulators that
keep a chip in the library's globals need no lock: all their chips (the device's, a WAV's, a
clip's) run on the main flow. The music's cost is read against each emulator flat out on the
song's own writes (\`SongBare\`), on the same CPU in the same round; the per-thread rows show
where it goes. On this machine (a virtual one, shared with other builds, without the CPU's
counters) an emulator that runs a few milliseconds at a time runs slower than flat out, and
the more so the shorter its stretches: the frame's 2000 samples at a time cost more than the
4096 that SDL's audio thread rendered at a time before (the row of the earlier build, measured
in the same rounds), and in runs side by side on one CPU rendering every other frame cost
about a sixth less than every frame. Rendering less often needs more of the latency than the
200 ms leave (the device's buffer, soxr's look-ahead and the time between two renders must fit
in it); the renders here stay once a frame.

This machine's CPUs do not run at one speed (the same emulator flat out has measured 38 to 68
times real time on different CPUs a minute apart), so each round of \`desktop_cpu.sh\` pins
all its programs to one CPU, and every ratio is taken within its round.

Chromium polls the pads on a thread of its own (240 wake-ups a second) from the moment a page
listens for \`gamepadconnected\` or \`gamepaddisconnected\` or calls \`navigator.getGamepads()\`, and
goes on while the page listens; the listeners removed, the polling stops, even after the pads
were asked for. So the page's gamepad is the player's choice, its Gamepad button: off, as on a first
visit, the page holds no gamepad listener and never asks for the pads, and the thread does not
wake. On, the page listens, and asks for the pads only once a \`gamepadconnected\` event has
said one is there and no more once the last has gone; the polling is then what the browser
charges for hearing a pad arrive, in its browser process.

## A reload on save (\`--watch\`)

A save of a world's sources reloads it: the sources checked and packed again, the machine
started again on them, and the session's input replayed at full speed to the tick it was at.
The time from the save being seen to the new picture is that work, measured in-process as the
window does it (\`tarnbel_bench_reload\`, a walk drawn from a seed, the mean of 5 runs): with
every frame of the replay drawn whole, as before, and as a reload does it now, leaving the
frames no one sees undrawn (the back buffer's restore and the copy to video memory skipped
until 32 ticks before the live tick; the window's sound plays none of the replayed writes,
and only takes up the chip state they left, at the live tick):

| session | the demo, every frame drawn | the demo | the Lanterns, every frame drawn | the Lanterns |
|---|---|---|---|---|
| none (packing and start-up) | $d0w ms | $d0 ms | $l0w ms | $l0 ms |
| 1 minute (1500 frames) | $d1w ms | $d1 ms | $l1w ms | $l1 ms |
| 10 minutes (15000 frames) | $d10w ms | $d10 ms | $l10w ms | $l10 ms |
| 60 minutes (90000 frames) | $d60w ms | $d60 ms | $l60w ms | $l60 ms |

The goals, under 150 ms for a 10-minute session and under 200 ms for a 60-minute one, hold.
A reload with an output that takes frames (a clip, a screenshot) draws every frame: the
left-hand columns. A step back (Backspace) is the same replay to a tick five seconds
earlier, without the packing.
MD
if [ -n "$kept" ]; then printf '\n%s\n' "$kept" >>"$out"; fi
echo "wrote $out and $plot"
