#!/usr/bin/env bash
# bench.sh - builds the benchmarks (release flags, as the library ships) and runs them: every
# hot path beside its peer, five repetitions each, then a table of medians and ratios.
# Installs what only the benchmarks need (Google Benchmark; protobuf for the catalogue peer).
# Usage: scripts/bench.sh [benchmark options, e.g. --benchmark_filter=Catalogue]
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh bench

cmake --preset release >/dev/null
cmake --build --preset release --target KorUtilBench
exec build/release/bench/KorUtilBench --benchmark_color=false "$@"
