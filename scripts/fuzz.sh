#!/usr/bin/env bash
# fuzz.sh - builds the libFuzzer targets (clang, ASan, UBSan) and runs each on its corpus.
# Usage: scripts/fuzz.sh [SECONDS]   run each target for SECONDS (default 60) from a random seed
#        scripts/fuzz.sh --check     a short deterministic run (fixed seed and run count), as
#                                    the test command does
set -eu
cd "$(dirname "$0")/.."
mode=${1:-60}

cmake --preset fuzz >/dev/null
targets=$(cd fuzz && ls *.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086
cmake --build --preset fuzz --target $targets >/dev/null

status=0
for target in $targets; do
  # Work on a copy of the seeds: libFuzzer adds what it finds to its first corpus folder.
  work=build/fuzz/corpus/$target
  [ "$mode" = --check ] && rm -rf "$work"  # the same start every time
  mkdir -p "$work"
  cp fuzz/corpus/"$target"/* "$work"/ 2>/dev/null || true
  if [ "$mode" = --check ]; then
    args=(-seed=1 -runs=300000)
  else
    args=(-max_total_time="$mode")
  fi
  echo "fuzzing $target (${args[*]})"
  if ! build/fuzz/fuzz/"$target" "${args[@]}" -max_len=4096 -print_final_stats=1 "$work" \
      -artifact_prefix=build/fuzz/ 2> "build/fuzz/$target.log"; then
    tail -n 40 "build/fuzz/$target.log" >&2
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "build/fuzz/$target.log" | tail -n 2
  fi
done
exit $status
