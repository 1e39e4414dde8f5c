#!/usr/bin/env bash
# The Windows stage: cross-builds Quellmar.exe and its tests with MinGW-w64, then runs them
# under Wine on an X server and in a Wine prefix of their own, both gone afterwards. Tones go
# to the PulseAudio server that PULSE_SERVER names, if any (CI's null sink).
set -euo pipefail
cd "$(dirname "$0")/.."
# Wine turns file names into Unix bytes by the locale: in the C locale a folder named in
# Japanese cannot be made.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
scripts/deps-windows.sh test
ms() { echo $(($(date +%s%N) / 1000000)); }
build=${QUELLMAR_WIN32_BUILD_DIR:-build/win32}
begin=$(ms)
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
cmake --build "$build"
echo "windows-test.sh: built in $(($(ms) - begin)) ms"

work=$(mktemp -d /tmp/quellmar-wine.XXXXXX)
xvfb=""
# The processes of our prefix: the wineserver and every program it runs carry it in their
# environment.
prefix_processes() {
  local pid
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$work/prefix" &&
      echo "$pid"
  done
  return 0
}
stop() {
  if [ -d "$work/prefix" ]; then
    local begin
    begin=$(ms)
    WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null || true
    for _ in $(seq 100); do
      [ -z "$(prefix_processes)" ] && break
      sleep 0.1
    done
    left=$(prefix_processes)
    if [ -n "$left" ]; then
      echo "windows-test.sh: Wine processes still running after 10 s, killed: $left" >&2
      kill -9 $left 2>/dev/null || true
    fi
    echo "windows-test.sh: Wine stopped in $(($(ms) - begin)) ms"
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT

# Xvfb picks a free display and writes its number once it accepts connections.
# Large enough for the game at 192 dpi.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

export HOME="$work/home" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
start=$(ms)
# One server for every program of the run, kept until the end: a program then starts in a
# fraction of a second. It must be the first (a server that runs already cannot be made to
# stay), so the new prefix's first programs say they start outside a folder not made yet.
mkdir -p "$WINEPREFIX"
wineserver -p
scripts/wine-prefix.sh "$WINEPREFIX"
echo "windows-test.sh: Wine prefix ready in $(($(ms) - start)) ms"

begin=$(ms)
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
echo "windows-test.sh: tests ran in $(($(ms) - begin)) ms"
