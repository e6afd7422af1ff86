#!/usr/bin/env bash
# check-exports.sh - checks that a KorUtil.dll exports the six plain functions undecorated.
# Usage: scripts/check-exports.sh path/to/KorUtil.dll
set -eu
dll=$1
objdump=i686-w64-mingw32-objdump
command -v "$objdump" >/dev/null || objdump=objdump

# The export name table: the lines after "[Ordinal/Name Pointer] Table" up to the next blank line.
names=$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && NF==0{on=0} on{print $NF}')
status=0
for want in KorUtilVersion KorUtilGetInstance KorUtilSwap KorUtilString KorUtilFileFromPath KorUtilStringToGUID; do
  if printf '%s\n' "$names" | grep -qx "$want"; then
    echo "exported: $want"
  else
    echo "MISSING undecorated export: $want (found: $(printf '%s\n' "$names" | grep -i "$want" | tr '\n' ' '))" >&2
    status=1
  fi
done
exit $status
