#!/usr/bin/env bash
# demo.sh - builds the library and runs the demo of its typical use, which stores a device
# catalogue; then shows the stored catalogue with korutil.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh native
cmake --preset native >/dev/null
cmake --build --preset native --target KorUtilDemo korutil >/dev/null
catalogue=build/native/demo-catalogue.bin
rm -f "$catalogue"
build/native/demo/KorUtilDemo "$catalogue"
if [ -f "$catalogue" ]; then
  echo
  echo "\$ build/native/tools/korutil show $catalogue"
  build/native/tools/korutil show "$catalogue"
fi
