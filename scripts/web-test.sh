#!/usr/bin/env bash
# CI's web stage, from a clean clone, as root or as a user with sudo, without a display or a
# terminal: installs what is missing (Debian 12's Emscripten, Chromium, Node.js and npm, CMake,
# Ninja, GoogleTest's sources), builds the page with build-web.sh, runs the pure suites under
# node (CTest), installs the browser tests' packages (npm ci: puppeteer-core, no browser) and
# plays the page in headless Chromium. Exits non-zero when anything fails.
# QUELLMAR_WEB_BUILD_DIR names the build folder (build/web); QUELLMAR_WEB_BENCH=1 also prints
# the web benchmarks' figures. With QUELLMAR_WEB_USER=name (root only), the browser tests run
# at the same time once more as that ordinary user, in Chromium's sandbox, which root's runs do
# without: from copies of the tests, their packages and the pages where that user may read
# them.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh
export LC_ALL=C.UTF-8
build=${QUELLMAR_WEB_BUILD_DIR:-build/web}

scripts/deps.sh web-test >&2

# Emscripten's tools need Debian's node modules (acorn), which a Node.js from elsewhere does
# not look for.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}
work=$(mktemp -d "${TMPDIR:-/tmp}/quellmar-web-test.XXXXXX")
user_copy=""
trap 'rm -rf "$work" ${user_copy:+"$user_copy"}' EXIT

site=$(QUELLMAR_WEB_BUILD_DIR="$build" scripts/build-web.sh)
ci_build "$build"

status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=1

# npm keeps its cache in the home folder; a user without a writable one gets a passing one.
if [ -z "${npm_config_cache:-}" ] && ! { [ -n "${HOME:-}" ] && [ -w "$HOME" ]; }; then
  export npm_config_cache="$work/npm-cache"
fi
(cd tests/browser && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
user_run=""
if [ -n "${QUELLMAR_WEB_USER:-}" ]; then
  user_copy=$(ci_shared_dir web-user)
  cp -R tests/browser "$user_copy/browser"
  cp -R "$site" "$user_copy/page"
  cp -R "$build/tests/conformance/page" "$user_copy/conformance"
  mkdir "$user_copy/home"
  ci_copy_for "$QUELLMAR_WEB_USER" "$user_copy"
  ci_as "$QUELLMAR_WEB_USER" HOME="$user_copy/home" TMPDIR="$user_copy" \
    QUELLMAR_WEB_PAGE="$user_copy/page" QUELLMAR_WEB_CONFORMANCE="$user_copy/conformance" \
    node "$user_copy/browser/run.mjs" >"$work/user.log" 2>&1 &
  user_run=$!
fi
# The back end's contract suite runs in its own page, built beside the game's by the build above.
QUELLMAR_WEB_PAGE="$site" QUELLMAR_WEB_CONFORMANCE="$build/tests/conformance/page" \
  node tests/browser/run.mjs || status=1
if [ -n "$user_run" ]; then
  wait "$user_run" || status=1
  echo "web-test.sh: the browser tests as $QUELLMAR_WEB_USER:"
  cat "$work/user.log"
fi

if [ "${QUELLMAR_WEB_BENCH:-0}" = 1 ]; then
  QUELLMAR_WEB_PAGE="$site" node bench/web/bench.mjs || status=1
fi
exit "$status"
