#!/usr/bin/env bash
# install-consume.sh - installs a KorUtil build into a temporary prefix and builds two small
# programs against the installed copy, one through find_package(KorUtil 1.0 CONFIG) and one
# through pkg-config; runs both and the installed korutil.
# Usage: install-consume.sh BUILD_DIR WORK_DIR   (CXXFLAGS/LDFLAGS are passed to the consumers)
set -eu
build=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
prefix="$work/prefix"
rm -rf "$work"
mkdir -p "$work"

# Up to date when the suite was built; builds the two targets after a partial build.
cmake --build "$build" --target KorUtil korutil >/dev/null
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

fail() { echo "FAIL: $*" >&2; exit 1; }
libdir=$(cd "$prefix" && find . -name 'libKorUtil.so*' -printf '%h\n' | head -n 1)
[ -n "$libdir" ] || fail "no libKorUtil.so installed"
libdir="$prefix/${libdir#./}"
[ -f "$prefix/include/korutil/KorUtil.h" ] || fail "headers not installed"
[ -x "$prefix/bin/korutil" ] || fail "korutil not installed"
[ -f "$libdir/cmake/KorUtil/KorUtilConfigVersion.cmake" ] || fail "no CMake version file"
soname=$(objdump -p "$libdir/libKorUtil.so" | awk '$1 == "SONAME" {print $2}')
[ "$soname" = libKorUtil.so.1 ] || fail "SONAME is '$soname', not libKorUtil.so.1"

# 1. CMake package.
cmake -S "$here/consumer" -B "$work/cmake-consumer" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="${CXXFLAGS:-}" -DCMAKE_EXE_LINKER_FLAGS="${LDFLAGS:-}" >"$work/cmake.log" ||
  { cat "$work/cmake.log"; fail "find_package(KorUtil 1.0 CONFIG) failed"; }
cmake --build "$work/cmake-consumer" >>"$work/cmake.log" ||
  { cat "$work/cmake.log"; fail "the CMake consumer did not build"; }
"$work/cmake-consumer/consumer" || fail "the CMake consumer failed"

# A newer major version must not be satisfied by 1.x.
mkdir -p "$work/v2"
cat >"$work/v2/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(V2 LANGUAGES CXX)
find_package(KorUtil 2.0 CONFIG QUIET)
if(KorUtil_FOUND)
  message(FATAL_ERROR "KorUtil 1.x accepted for 2.0")
endif()
CMAKE
cmake -S "$work/v2" -B "$work/v2/build" -DCMAKE_PREFIX_PATH="$prefix" >"$work/v2.log" ||
  { cat "$work/v2.log"; fail "the version file accepts a request for 2.0"; }

# 2. pkg-config.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
[ "$(pkg-config --modversion korutil)" = 1.0.0 ] || fail "pkg-config version is not 1.0.0"
# shellcheck disable=SC2046,SC2086
${CXX:-c++} -std=c++17 ${CXXFLAGS:-} -o "$work/pc-consumer" "$here/consumer/consumer.cpp" \
  $(pkg-config --cflags --libs korutil) ${LDFLAGS:-} || fail "the pkg-config consumer did not build"
LD_LIBRARY_PATH="$libdir" "$work/pc-consumer" || fail "the pkg-config consumer failed"
# As the README builds it: with the library's folder recorded, it runs on its own.
# shellcheck disable=SC2046,SC2086
${CXX:-c++} -std=c++17 ${CXXFLAGS:-} -o "$work/pc-rpath" "$here/consumer/consumer.cpp" \
  $(pkg-config --cflags --libs korutil) -Wl,-rpath,"$(pkg-config --variable=libdir korutil)" \
  ${LDFLAGS:-} || fail "the pkg-config consumer with rpath did not build"
env -u LD_LIBRARY_PATH "$work/pc-rpath" || fail "the pkg-config consumer with rpath failed"

# 3. The installed program finds the installed library on its own.
"$prefix/bin/korutil" --version || fail "the installed korutil does not run"
for file in share/bash-completion/completions/korutil share/zsh/site-functions/_korutil; do
  [ -f "$prefix/$file" ] || fail "no $file installed"
done
if command -v help2man >/dev/null; then
  [ -f "$prefix/share/man/man1/korutil.1" ] || fail "no manual page installed"
fi
echo "install and consume: OK"
