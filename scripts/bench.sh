#!/usr/bin/env bash
# bench.sh - builds the benchmarks (release flags, as the library ships) and runs them: every
# hot path beside its peer, five repetitions each, then a table of medians and ratios.
# Installs what only the benchmarks need (Google Benchmark; protobuf for the catalogue peer).
# Usage: scripts/bench.sh [benchmark options, e.g. --benchmark_filter=Catalogue]
set -eu
cd "$(dirname "$0")/.."

scripts/setup.sh native
missing=()
for package in libprotobuf-dev protobuf-compiler; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -ne 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

cmake --preset release >/dev/null
cmake --build --preset release --target KorUtilBench
exec build/release/bench/KorUtilBench --benchmark_color=false "$@"
