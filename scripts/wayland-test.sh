#!/usr/bin/env bash
# CI's Wayland stage: the built game natively under weston (its X11 back end nested in an Xvfb
# of the test's own, the pixman renderer), played by an unprivileged player through XTest: the
# board's pixels, the desktop entry's app id, a board played to the entry and the saved score.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh
scripts/deps.sh wayland
build=$(ci_configure_test_build -q)
ci_build "$build" --target smoke_tests Quellmar

# The test and the game in a folder that the player may read.
tmp=$(ci_shared_dir wayland)
trap 'rm -rf "$tmp"' EXIT
ci_copy_for "" "$tmp" "$build/tests/smoke/smoke_tests" "$build/Quellmar"
timeout --kill-after=10 300 scripts/as-player.sh \
  env QUELLMAR_SMOKE_EXE="$tmp/Quellmar" QUELLMAR_REQUIRE_WAYLAND=1 "$tmp/smoke_tests" \
  --gtest_filter='SmokeWayland.*'
