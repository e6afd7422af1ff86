#!/usr/bin/env bash
# setup.sh - installs what the build, the demo and the tests need on a Debian machine.
# Usage: scripts/setup.sh [native|bench]   ("native" skips the Windows cross tools; "bench" is
# "native" and what only the benchmarks need: protobuf for the catalogue peer)
set -eu

packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcli11-dev rapidjson-dev help2man zsh python3 python3-dev pybind11-dev python3-pytest)
if [ "${1:-all}" = bench ]; then
  packages+=(libprotobuf-dev protobuf-compiler)
elif [ "${1:-all}" != native ]; then
  packages+=(clang-14 libclang-rt-14-dev lld-14 llvm-14 python3 abigail-tools
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-i686 wine64 xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
