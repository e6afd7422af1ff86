#!/usr/bin/env bash
# demo.sh - builds the library and runs the demo of its typical use.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh native
cmake --preset native -DKORUTIL_BUILD_TESTS=OFF >/dev/null
cmake --build --preset native --target KorUtilDemo >/dev/null
exec build/native/demo/KorUtilDemo "$@"
