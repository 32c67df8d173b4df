#!/usr/bin/env bash
# Format and static checks for ./check: clang-format over every tracked source, then
# clang-tidy (.clang-tidy) over the sources of a configured build, in parallel. Either tool
# missing is reported and skipped. Usage: scripts/lint.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/lint.sh BUILD_DIR}
jobs=$(nproc)
status=0

mapfile -t sources < <(git ls-files '*.h' '*.cpp')

if command -v clang-format >/dev/null; then
  echo "== clang-format"
  if ! printf '%s\0' "${sources[@]}" | xargs -0 -P "$jobs" -n 16 clang-format --dry-run --Werror; then
    echo "clang-format: the files above differ from .clang-format; run clang-format -i on them"
    status=1
  fi
else
  echo "== clang-format not installed: format check skipped"
fi

if command -v clang-tidy >/dev/null; then
  echo "== clang-tidy"
  [ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json"; exit 1; }
  # The units this build compiles: the web host's own files need Emscripten, and its build
  # (warnings as errors) is what checks them.
  built=$(python3 -c 'import json, os, sys
for e in json.load(open(sys.argv[1])): print(os.path.relpath(os.path.join(e["directory"], e["file"])))' \
    "$build/compile_commands.json" | sort -u)
  mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' | grep -E '^(src|tools|tests|bench)/' |
    grep -Fx -f <(printf '%s\n' "$built"))
  log=$(mktemp)
  # A .clang-tidy that does not parse leaves clang-tidy on its defaults: a failure too.
  if ! printf '%s\0' "${units[@]}" |
      xargs -0 -P "$jobs" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1 ||
      grep -q 'Error parsing' "$log"; then
    grep -E '(warning|error):|Error parsing' "$log" | sort -u
    echo "clang-tidy: the findings above break .clang-tidy"
    status=1
  fi
  rm -f "$log"
else
  echo "== clang-tidy not installed: static checks skipped"
fi
exit $status
