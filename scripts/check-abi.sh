#!/usr/bin/env bash
# check-abi.sh - compares the binary interface of the Linux library with its reviewed
# baseline (abi/libKorUtil.so.1.abi, written by abidw of Debian's abigail-tools).
# Usage: scripts/check-abi.sh LIBRARY            (fails on any change, added symbols too)
#        scripts/check-abi.sh --update LIBRARY   (rewrites the baseline after a review)
# LIBRARY is a build's libKorUtil.so.1 with debug information (preset native).
set -eu
cd "$(dirname "$0")/.."
baseline=abi/libKorUtil.so.1.abi
if [ "${1:-}" = --update ]; then
  abidw --headers-dir include/korutil --drop-private-types --no-corpus-path --no-comp-dir-path \
    --no-show-locs --type-id-style hash --out-file "$baseline" "$2"
  echo "baseline rewritten: $baseline; review it with git diff"
  exit 0
fi
# --harmless: changes that libabigail deems harmless count too; the record is exact.
if abidiff --harmless --headers-dir2 include/korutil --drop-private-types "$baseline" "$1"; then
  echo "binary interface as reviewed ($baseline)"
else
  echo "The binary interface of $1 differs from $baseline (above). Review the change; when it" >&2
  echo "is intended, update the baseline (see README, Interface records)." >&2
  exit 1
fi
