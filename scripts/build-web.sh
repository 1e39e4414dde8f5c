#!/usr/bin/env bash
# Installs what is missing (Debian 12's Emscripten, CMake, Ninja, Python), builds the web
# page into build/web/ and puts the whole site into build/web/page/: index.html and its style
# beside Quellmar.js and Quellmar.wasm. Prints that folder. QUELLMAR_WEB_BUILD_DIR names
# another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh
build=${QUELLMAR_WEB_BUILD_DIR:-build/web}

scripts/deps.sh web >&2

# Emscripten's JavaScript tools need Debian's node modules (acorn), which a Node.js from
# elsewhere does not look for.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-6}

emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >&2
ci_build "$build" --target Quellmar >&2

site=$build/page
mkdir -p "$site"
cp platform/web/page/* "$site/"
cp "$build/Quellmar.js" "$build/Quellmar.wasm" "$site/"
echo "$site"
