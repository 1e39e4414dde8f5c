#!/usr/bin/env bash
# The Windows stage: cross-builds Quellmar.exe and its tests with MinGW-w64, then runs them
# under Wine on an X server and in a Wine prefix of their own, both gone afterwards. Tones go
# to the PulseAudio server that PULSE_SERVER names, if any (CI's null sink).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh
ci_utf8_locale
scripts/deps-windows.sh test
ms() { echo $(($(date +%s%N) / 1000000)); }
build=${QUELLMAR_WIN32_BUILD_DIR:-build/win32}
begin=$(ms)
# shellcheck disable=SC2046 # the arguments are words
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake $(ci_cache_args)
ci_build "$build"
echo "windows-test.sh: built in $(($(ms) - begin)) ms"

work=$(mktemp -d /tmp/quellmar-wine.XXXXXX)
stop() {
  local begin
  begin=$(ms)
  ci_stop_wine
  echo "windows-test.sh: Wine stopped in $(($(ms) - begin)) ms"
  rm -rf "$work"
}
trap stop EXIT

start=$(ms)
# Large enough for the game at 192 dpi.
ci_start_wine "$work" 1280x1024x24
echo "windows-test.sh: Wine prefix ready in $(($(ms) - start)) ms"

begin=$(ms)
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
echo "windows-test.sh: tests ran in $(($(ms) - begin)) ms"
