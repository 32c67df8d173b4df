#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed number of runs from a fixed seed, on the
# seed corpus of fuzz/corpus plus files the build makes (a level, a sprite library, the demo's
# sources), so that ./check repeats the same inputs every time. Any crash fails.
#   fuzz/run.sh [build dir, default build/fuzz] [runs scale, default 1]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$repo/build/fuzz}
scale=${2:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/made"
"$build/tests/tarnbel-test-level" "$work/made" >/dev/null
"$build/tests/tarnbel-test-sprites" "$work/made" >/dev/null
declare -A runs=([recording]=20000 [script]=2000 [sequencer]=5000 [sprites]=3000 [level]=300
  [assets]=2000 [game]=60 [world]=20000 [world_logic]=20000 [event_notation]=20000)
seed() {
  local target=$1 dir=$work/corpus/$1
  mkdir -p "$dir"
  [ -d "$repo/fuzz/corpus/$target" ] && cp "$repo/fuzz/corpus/$target"/* "$dir/"
  case $target in
    level | game) cp "$work/made/EDITOR.DAT" "$dir/" ;;
    sprites) cp "$work/made/SPRITELIB.DAT" "$dir/" ;;
    assets) cp "$repo/assets/world.tmx" "$repo/assets/tiles.tsx" "$work/made/SPRITELIB.DAT" "$dir/" ;;
  esac
  echo "$dir"
}
for target in recording script sequencer sprites level assets game world world_logic event_notation; do
  dir=$(seed "$target")
  n=$((runs[$target] * scale))
  echo "== fuzz $target: $n runs"
  "$build/fuzz/tarnbel_fuzz_$target" -seed=1 -runs="$n" -max_len=100000 "$dir" >"$work/$target.log" 2>&1 || {
    tail -40 "$work/$target.log"
    echo "fuzz $target failed" >&2
    exit 1
  }
  grep -E "INITED|DONE" "$work/$target.log" | tail -2 || true
done
