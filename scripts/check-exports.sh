#!/usr/bin/env bash
# check-exports.sh - checks the export table of a KorUtil.dll.
# Usage: scripts/check-exports.sh DLL                        (any build: the six plain exports)
#        scripts/check-exports.sh DLL DERIVED RECORD         (the Microsoft-ABI i686 DLL)
#        scripts/check-exports.sh --update DLL DERIVED RECORD  (the same, then RECORD rewritten
#                                                             from the DLL after a review)
#
# Always: the six plain functions are exported undecorated. With DERIVED (the names a
# caller links, made from the public headers by scripts/derive-exports.py) and RECORD (the
# reviewed list of the DLL's exports, abi/KorUtil-i686.exports): every derived name is
# exported; no export has an Itanium name; every non-static, non-variadic member function
# is exported as __thiscall; and the export table equals the reviewed record.
set -eu
update=0
if [ "${1:-}" = --update ]; then
  update=1
  shift
fi
dll=$1
derived=${2:-}
record=${3:-}

# The export name table: with llvm-objdump the rows "ordinal RVA name" under "Export Table:",
# with GNU objdump the rows after "[Ordinal/Name Pointer] Table".
if command -v llvm-objdump-14 >/dev/null; then
  names=$(llvm-objdump-14 -p "$dll" |
    awk '/^Export Table:/{on=1; next} on && NF==0{on=0} on && NF==3 && $1 ~ /^[0-9]+$/ {print $3}')
else
  objdump=i686-w64-mingw32-objdump
  command -v "$objdump" >/dev/null || objdump=objdump
  names=$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/{on=1; next} on && NF==0{on=0} on{print $NF}')
fi
names=$(printf '%s\n' "$names" | sort)

status=0
for want in KorUtilVersion KorUtilGetInstance KorUtilSwap KorUtilString KorUtilFileFromPath KorUtilStringToGUID; do
  if printf '%s\n' "$names" | grep -qx "$want"; then
    echo "exported: $want"
  else
    echo "MISSING undecorated export: $want (found: $(printf '%s\n' "$names" | grep -i "$want" | tr '\n' ' '))" >&2
    status=1
  fi
done
[ -z "$derived" ] && exit $status

missing=$(comm -23 <(sort "$derived") <(printf '%s\n' "$names"))
if [ -n "$missing" ]; then
  echo "MISSING exports that callers link (from the public headers):" >&2
  printf '  %s\n' $missing >&2
  status=1
else
  echo "every name a caller links is exported ($(wc -l < "$derived") names)"
fi

itanium=$(printf '%s\n' "$names" | grep -E '^_+Z' || true)
if [ -n "$itanium" ]; then
  echo "Itanium C++ names exported:" >&2
  printf '  %s\n' $itanium >&2
  status=1
fi

# Member functions: every one that takes `this` and a fixed argument list is __thiscall.
wrong=$(printf '%s\n' "$names" | grep '^?' | llvm-undname-14 2>/dev/null |
  grep -E '^(public|protected|private): ' | grep -v ' static ' | grep '::' | grep '(' |
  grep -v '\.\.\.)' | grep -v '__thiscall' || true)
if [ -n "$wrong" ]; then
  echo "member functions exported without __thiscall:" >&2
  printf '%s\n' "$wrong" >&2
  status=1
fi

if [ "$update" -eq 1 ]; then
  printf '%s\n' "$names" > "$record"
  echo "record rewritten: $record ($(wc -l < "$record") names); review it with git diff"
elif ! diff -u "$record" <(printf '%s\n' "$names") > /tmp/korutil-exports.diff.$$; then
  echo "The export table differs from the reviewed record $record (- record, + DLL):" >&2
  cat /tmp/korutil-exports.diff.$$ >&2
  echo "Review the change; when it is intended, update the record (see README, Interface records)." >&2
  status=1
else
  echo "export table as reviewed ($(wc -l < "$record") names)"
fi
rm -f /tmp/korutil-exports.diff.$$
exit $status
