#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh
scripts/deps.sh test
build=$(ci_configure_test_build)
ci_build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
