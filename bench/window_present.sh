#!/usr/bin/env bash
# The window's presenting, builds or set-ups side by side: each variant's steady-state CPU
# (every thread, from 4 s to 9.5 s of a silent 10 s run of the demo) and the X server's over
# the same window, under one Xvfb display, in RUNS rounds (default 7), each round's runs
# pinned to one CPU (the idlest as the round starts), the variants in turn, each round
# starting one variant later than the one before (so that no variant always runs first, on
# the freshest CPU). Figures are
# min / median / max over the rounds, and each variant's ratio to the first is taken within
# its round, as this machine's CPUs do not all run at one speed.
#
#   bench/window_present.sh NAME=COMMAND... (COMMAND: a tarnbel binary, optionally led by
#   VAR=VALUE words for its environment, all as one argument)
#
#   bench/window_present.sh base=build/release/src/app/tarnbel \
#     "nosync=LD_PRELOAD=/tmp/nosync.so build/release/src/app/tarnbel"
#
# Needs xvfb, and the demo's data built in build/release/data (or DATA=DIR).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
data=${DATA:-$repo/build/release/data}
runs=${RUNS:-7}
from=4 until=9.5
[ $# -ge 1 ] || { echo "usage: $0 NAME=COMMAND..." >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "missing: Xvfb (apt-get install -y xvfb)" >&2; exit 1; }
tmp=$(mktemp -d)
exec 3< <(Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>&1 2>/dev/null & echo "pid $!")
read -r _ xvfb <&3
read -r display <&3
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$tmp"' EXIT
export DISPLAY=:$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy

# The idlest CPU over half a second.
idlestCpu() { python3 "$repo/bench/support/idlest_cpu.py"; }

names=()
variants=("$@")
for v in "$@"; do names+=("${v%%=*}"); done
for ((r = 0; r < runs; ++r)); do
  cpu=$(idlestCpu)
  count=$#
  declare -A got=()
  for ((k = 0; k < count; ++k)); do
    i=$(((r + k) % count))
    v=${variants[$i]}
    name=${v%%=*}
    read -r -a words <<<"${v#*=}"
    envs=()
    while [[ ${words[0]} == *=* ]]; do envs+=("${words[0]}"); words=("${words[@]:1}"); done
    env "${envs[@]}" "$repo/bench/cputime.py" "$tmp/time" --steady "$from" "$until" --xserver "$xvfb" \
      taskset -c "$cpu" "${words[@]}" --data "$data" --frames 250 --opl none >/dev/null 2>"$tmp/err" ||
      { echo "$name:" >&2; cat "$tmp/err" >&2; exit 1; }
    got[$i]=$(awk 'NR == 2 { printf "%.5f %.5f", 100 * $2 / $3, 100 * $4 / $3 }' "$tmp/time")
  done
  line=""
  for ((i = 0; i < count; ++i)); do line+=" ${got[$i]}"; done
  echo "$line" >>"$tmp/rounds"
  echo "round $((r + 1)) on CPU $cpu:$line" >&2
done
awk -v names="${names[*]}" '
function mmm(col,   a, n, i, j, t) {
  n = 0
  for (i = 1; i <= NR; ++i) a[++n] = v[i, col]
  for (i = 2; i <= n; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
  return sprintf("%.3f / %.3f / %.3f", a[1], n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2, a[n])
}
{ for (i = 1; i <= NF; ++i) v[NR, i] = $i
  k = NF / 2
  for (i = 1; i <= k; ++i) { v[NR, NF + i] = $(2 * i - 1) / $1; v[NR, NF + k + i] = $(2 * i) / $2 } }
END {
  k = split(names, name, " ")
  printf "min / median / max over %d rounds, %% of a core from 4 s to 9.5 s, silent demo:\n", NR
  for (i = 1; i <= k; ++i)
    printf "%-10s tarnbel %s (x %s of %s); X server %s (x %s)\n", name[i], mmm(2 * i - 1), mmm(2 * k + i), name[1], mmm(2 * i), mmm(3 * k + i)
}' "$tmp/rounds"
