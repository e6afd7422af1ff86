#!/usr/bin/env bash
# fuzz.sh - builds the libFuzzer targets (clang, ASan, UBSan) and runs each on its corpus.
# Usage: scripts/fuzz.sh --check            every target for 15 s from a fixed seed (what the
#                                            test command runs: a bounded smoke check)
#        scripts/fuzz.sh SECONDS [TARGET...] every target (or those named) for SECONDS each,
#                                            from a random seed, one after the other
# Environment: KORUTIL_FUZZ_DIR, the build folder (default build/fuzz, the fuzz preset's).
# Run long sessions at low priority: nice -n 19 scripts/fuzz.sh 600
#
# Each target starts from the seeds in fuzz/corpus/<target>/ plus what earlier runs in the
# same build folder found (kept in <build>/corpus/<target>; --check starts from the seeds
# alone). Findings are written to <build>/crash-*, <build>/leak-*, <build>/timeout-*; the
# log of each run is <build>/<target>.log. Prints one line per target: executions, the
# coverage of the last status line (cov: edges, ft: features), corpus size, and the verdict.
set -eu
cd "$(dirname "$0")/.."
mode=${1:-60}
[ $# -gt 0 ] && shift
build=${KORUTIL_FUZZ_DIR:-build/fuzz}

if [ "$mode" != --check ] && ! [[ "$mode" =~ ^[0-9]+$ ]]; then
  echo "usage: $0 --check | SECONDS [TARGET...]" >&2
  exit 2
fi

cmake --preset fuzz -B "$build" >/dev/null
if [ $# -gt 0 ]; then
  targets="$*"
else
  targets=$(cd fuzz && ls *.cpp | sed 's/\.cpp$//')
fi
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets >/dev/null

status=0
for target in $targets; do
  work=$build/corpus/$target
  if [ "$mode" = --check ]; then
    rm -rf "$work"  # the same start every time
    args=(-seed=1 -max_total_time=15)
  else
    args=(-max_total_time="$mode")
  fi
  mkdir -p "$work"
  # libFuzzer adds what it finds to its first corpus folder: the seeds stay untouched.
  log=$build/$target.log
  if "$build"/fuzz/"$target" "${args[@]}" -max_len=4096 -timeout=25 -rss_limit_mb=2560 \
      -print_final_stats=1 -artifact_prefix="$build"/ "$work" fuzz/corpus/"$target" 2> "$log"; then
    verdict=ok
  else
    verdict=FAILED
    status=1
  fi
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\/[0-9a-zA-Z]*\).*/\1/p' <<< "$last")
  printf '%-20s %-6s executions %-10s cov %-6s ft %-6s corpus %s\n' \
    "$target" "$verdict" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
  if [ "$verdict" = FAILED ]; then
    grep -E 'ERROR|property violated|SUMMARY|Test unit written|^0x' "$log" | head -n 12 >&2
  fi
done
exit $status
