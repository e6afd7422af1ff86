#!/usr/bin/env bash
# wine-run.sh - runs a Windows program of a MinGW build under Wine.
#
# CMake uses this as the cross-compiling emulator. Each build folder gets a Wine prefix of
# its own (BUILD/wineprefix). One Wine server per prefix is started detached from the caller
# and kept for a minute, so that CTest does not wait for Wine's background processes after
# every test. The server is restarted when DISPLAY changes, since a server started without
# an X display cannot create windows later.
set -u

program=$1
shift

# The build folder is the nearest folder above the program that holds a CMakeCache.txt.
build=$(dirname "$(readlink -f "$program")")
while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
[ -f "$build/CMakeCache.txt" ] || build=$PWD

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver64
state="$build/wineserver.state"

start_server() {
  local wanted="${DISPLAY:-none}" pid="" display=""
  [ -f "$state" ] && read -r pid display < "$state"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && [ "$display" = "$wanted" ]; then
    return 0
  fi
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    "$server" -k 2>/dev/null
    "$server" -w 2>/dev/null
  fi
  mkdir -p "$WINEPREFIX"
  setsid "$server" -f -p60 </dev/null >/dev/null 2>&1 &
  echo "$! $wanted" > "$state"
  # Creates the prefix on first use (about ten seconds), then returns at once.
  "$wine" wineboot </dev/null >/dev/null 2>&1
}

# One start at a time per build folder; -o keeps the lock from being inherited by the server.
export -f start_server
export build server wine state
flock -o "$build/wineserver.lock" bash -c start_server

# Now and then Wine fails to start a program at all: it exits at once with an error and
# without a byte of output. That is retried once; a program that ran and failed is not.
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
  "$wine" "$program" "$@" >"$out" 2>"$err"
  status=$?
  [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 2 ] && break
  echo "wine-run.sh: $(basename "$program") did not start (exit $status); trying again" >&2
  sleep 1
done
cat "$out"
cat "$err" >&2
exit "$status"
