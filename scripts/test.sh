#!/usr/bin/env bash
# test.sh - the README's test command: installs what is missing (scripts/setup.sh), then runs
# each stage below, its output to the terminal and to build/test-logs/STAGE.log:
#   native       the whole GoogleTest suite, Linux debug build (ctest)
#   demo         the demo of the typical use (scripts/demo.sh)
#   python       the Python module's pytest suite
#   native-asan  the suite under AddressSanitizer and UndefinedBehaviorSanitizer
#   native-tsan  the suite under ThreadSanitizer
#   fuzz         every fuzz target for 15 seconds from a fixed seed (scripts/fuzz.sh --check)
#   mingw64      the suite in the x86_64 MinGW build, under Wine in a virtual X display
#   mingw32      the i686 MinGW DLL: build and export table
#   msvc32       the shipped i686 DLL in Microsoft's C++ ABI: build, export table against the
#                names derived from the public headers and the reviewed record
#   msvc64       the same DLL for x86_64: the caller test under Wine, against the native image
#   abi          the Linux library's binary interface against its reviewed baseline
# Ends with "Total: N passed, N failed" over every test counted; exits non-zero when any stage
# fails.
set -u
cd "$(dirname "$0")/.."
root=$PWD
log="$root/build/test-logs"
mkdir -p "$log"

scripts/setup.sh || { echo "setup failed" >&2; exit 1; }

failures=()
passed=0
failed=0

# Runs one stage, its output to the terminal and to a log of its own.
stage() {
  local name=$1
  shift
  echo "=== $name"
  if "$@" 2>&1 | tee "$log/$name.log"; [ "${PIPESTATUS[0]}" -ne 0 ]; then
    failures+=("$name")
  fi
  # Add up ctest's closing line: "NN% tests passed, F tests failed out of T".
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log/$name.log" | tail -n 1)
  if [ -n "$line" ]; then
    local f t
    f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")
    passed=$((passed + t - f))
    failed=$((failed + f))
  fi
  # And pytest's: "== 90 passed, 2 failed, 1 skipped in 3.2s ==" (either count may be absent).
  line=$(grep -E '^=+ .*[0-9]+ (passed|failed|error).* in [0-9.]+s' "$log/$name.log" | tail -n 1)
  if [ -n "$line" ]; then
    local p e
    p=$(grep -oE '[0-9]+ passed' <<<"$line" | cut -d' ' -f1)
    f=$(grep -oE '[0-9]+ failed' <<<"$line" | cut -d' ' -f1)
    e=$(grep -oE '[0-9]+ errors?' <<<"$line" | cut -d' ' -f1)
    passed=$((passed + ${p:-0}))
    failed=$((failed + ${f:-0} + ${e:-0}))
  fi
}

preset() {  # configure, build and test one preset (tests on, also after scripts/demo.sh)
  cmake --preset "$1" -DKORUTIL_BUILD_TESTS=ON >/dev/null && cmake --build --preset "$1" &&
    ctest --preset "$1" -j2 --no-tests=error
}

wine_tests() {  # the Windows build, its tests under Wine inside one X display
  cmake --preset mingw64 -DKORUTIL_BUILD_TESTS=ON >/dev/null && cmake --build --preset mingw64 &&
    xvfb-run -a ctest --preset mingw64 --no-tests=error
}

i686_dll() {  # the 32-bit DLL: build only, then its export table
  cmake --preset mingw32 >/dev/null && cmake --build --preset mingw32 &&
    scripts/check-exports.sh build/mingw32/bin/KorUtil.dll
}

msvc_exports() {  # the shipped i686 DLL in Microsoft's ABI: build, then its export table
  cmake --preset msvc32 >/dev/null && cmake --build --preset msvc32 &&
    scripts/check-exports.sh build/msvc32/bin/KorUtil.dll build/msvc32/KorUtil.derived-exports \
      abi/KorUtil-i686.exports
}

msvc_caller() {  # the same DLL for x86_64: the caller test under Wine, against the native image
  cmake --preset msvc64 >/dev/null && cmake --build --preset msvc64 &&
    xvfb-run -a ctest --preset msvc64 --no-tests=error
}

python_tests() {  # the Python module of the native build and its pytest suite, counted
  local site=build/native/python/site
  cmake --build --preset native &&
    ls $site/korutil*.so >/dev/null &&
    PYTHONPATH="$root/$site" KORUTIL_TOOL="$root/build/native/tools/korutil" \
      KORUTIL_BUILD_DIR="$root/build/native" \
      PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -p no:cacheprovider -rfE python/tests
}

demo() {  # the README's demo command, on the native build made above
  scripts/demo.sh
}

stage native preset native
stage demo demo
stage python python_tests
stage native-asan preset native-asan
stage native-tsan preset native-tsan
stage fuzz scripts/fuzz.sh --check
stage mingw64 wine_tests
stage mingw32 i686_dll
stage msvc32 msvc_exports
stage msvc64 msvc_caller
stage abi scripts/check-abi.sh build/native/libKorUtil.so.1

echo
if [ ${#failures[@]} -ne 0 ]; then
  echo "FAILED stages: ${failures[*]} (logs in build/test-logs)"
fi
echo "Total: $passed passed, $failed failed"
[ ${#failures[@]} -eq 0 ] && [ "$failed" -eq 0 ]
