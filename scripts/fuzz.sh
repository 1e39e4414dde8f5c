#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build folder of their own and runs the ranking
# fuzzer for a bounded time from a copy of the seed corpus, so the run writes nothing into
# the work tree. A crash keeps its temporary folder and says where the input is.
#
# Usage: scripts/fuzz.sh [seconds]          (default 60)
# Environment: QUELLMAR_FUZZ_BUILD  build folder (default <root>/build-fuzz)
#              CLANGXX, CLANG       compilers (default /usr/bin/clang++, /usr/bin/clang)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/scripts/lib/ci.sh"
seconds="${1:-60}"
build="${QUELLMAR_FUZZ_BUILD:-$root/build-fuzz}"
cxx="${CLANGXX:-/usr/bin/clang++}"
cc="${CLANG:-/usr/bin/clang}"
# Everything instrumented for coverage and the sanitizers; the fuzz target adds the driver.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DQUELLMAR_FUZZ=ON -DQUELLMAR_TESTS=OFF -DQUELLMAR_BENCH=OFF
ci_build "$build" --target ranking_fuzz

work="$(mktemp -d "${TMPDIR:-/tmp}/quellmar-fuzz-run.XXXXXX")"
keep=0
trap '[ "$keep" = 1 ] || rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts" "$work/tmp"
cp -R "$root/fuzz/corpus/." "$work/corpus/"

status=0
TMPDIR="$work/tmp" "$build/fuzz/ranking_fuzz" \
  -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" || status=$?
if [ "$status" != 0 ]; then
  keep=1
  echo "fuzz.sh: the fuzzer stopped with status $status; inputs kept in $work/artifacts" >&2
  exit "$status"
fi
echo "fuzz.sh: nothing found in ${seconds}s"
