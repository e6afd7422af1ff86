#!/usr/bin/env bash
# check-symbols.sh - checks that the Linux shared library exports its public interface and
# nothing else: every defined dynamic symbol must belong to a class the public headers
# declare with KORUTIL_API, or be one of their plain KORUTIL_API functions.
# Usage: check-symbols.sh path/to/libKorUtil.so
set -eu
lib=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
headers=("$root"/include/korutil/*.h "$root"/platform/posix/include/korutil/*.h)

classes=$(sed -nE 's/^[[:space:]]*(class|struct)[[:space:]]+KORUTIL_API[[:space:]]+([A-Za-z_0-9]+).*/\2/p' "${headers[@]}" | sort -u)
functions=$(grep -hE '^[[:space:]]*KORUTIL_API[^(]*[[:space:]*]([A-Za-z_0-9]+)[[:space:]]*\(' "${headers[@]}" |
  sed -E 's/^[^(]*[[:space:]*]([A-Za-z_0-9]+)[[:space:]]*\(.*/\1/' | sort -u)

status=0
# Every defined dynamic symbol, demangled, is checked in one awk pass: a plain function of
# the headers, a member of a public class, or a compiler-made companion of one (virtual table,
# type information, thunk). The linker's own names are allowed too.
unexpected=$(nm -D --defined-only -C "$lib" | sed -E 's/^[0-9a-fA-F]+ [A-Za-z] //' |
  awk -v classes="$classes" -v functions="$functions" '
    BEGIN {
      n = split(classes, c, "\n"); for (i = 1; i <= n; i++) cls[c[i]] = 1
      n = split(functions, f, "\n"); for (i = 1; i <= n; i++) fn[f[i]] = 1
      linker["_init"]; linker["_fini"]; linker["_edata"]; linker["_end"]; linker["__bss_start"]
    }
    NF == 0 { next }
    {
      name = $0
      if (name in linker) next
      sub(/^(vtable for |typeinfo for |typeinfo name for |VTT for |construction vtable for |non-virtual thunk to |virtual thunk to )/, "", name)
      if (name in fn) next
      owner = name
      sub(/::.*/, "", owner)
      if (owner != name && (owner in cls)) next
      if (owner == name && (name in cls)) next
      print
    }')
if [ -n "$unexpected" ]; then
  printf 'not part of the public interface: %s\n' "$unexpected" | sed 's/^/  /' >&2
  status=1
fi

# The plain exports must be there.
exported=$(nm -D --defined-only "$lib" | awk '{print $3}')
for f in $functions; do
  grep -qxF "$f" <<<"$exported" || { echo "missing export: $f" >&2; status=1; }
done
echo "public classes: $(wc -w <<<"$classes"), plain functions: $(wc -w <<<"$functions")"
exit $status
