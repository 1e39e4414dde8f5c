#!/usr/bin/env bash
# CI's web stage, from a clean clone, as root or as a user with sudo, without a display or a
# terminal: installs what is missing (Debian 12's Emscripten, Chromium, Node.js and npm, CMake,
# Ninja, GoogleTest's sources), builds the page with build-web.sh, runs the pure suites under
# node (CTest), installs the browser tests' packages (npm ci: puppeteer-core, no browser) and
# plays the page in headless Chromium. Exits non-zero when anything fails.
# QUELLMAR_WEB_BUILD_DIR names the build folder (build/web); QUELLMAR_WEB_BENCH=1 also prints
# the web benchmarks' figures.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8
build=${QUELLMAR_WEB_BUILD_DIR:-build/web}

scripts/deps.sh web-test >&2

# Emscripten's tools need Debian's node modules (acorn), which a Node.js from elsewhere does
# not look for.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}
work=$(mktemp -d "${TMPDIR:-/tmp}/quellmar-web-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

site=$(QUELLMAR_WEB_BUILD_DIR="$build" scripts/build-web.sh)
cmake --build "$build"

status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1

# npm keeps its cache in the home folder; a user without a writable one gets a passing one.
if [ -z "${npm_config_cache:-}" ] && ! { [ -n "${HOME:-}" ] && [ -w "$HOME" ]; }; then
  export npm_config_cache="$work/npm-cache"
fi
(cd tests/browser && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
# The back end's contract suite runs in its own page, built beside the game's by the build above.
QUELLMAR_WEB_PAGE="$site" QUELLMAR_WEB_CONFORMANCE="$build/tests/conformance/page" \
  node tests/browser/run.mjs || status=1

if [ "${QUELLMAR_WEB_BENCH:-0}" = 1 ]; then
  QUELLMAR_WEB_PAGE="$site" node bench/web/bench.mjs || status=1
fi
exit "$status"
