#!/usr/bin/env bash
# Installs what is missing (Debian 12's Emscripten, CMake, Ninja, Python), builds the web
# page into build/web/ and puts the whole site into build/web/page/: index.html, its loader
# and style, the manifest, the icons and the service worker beside Quellmar.js and
# Quellmar.wasm. Prints that folder. QUELLMAR_WEB_BUILD_DIR names another build folder.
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
# Afresh, so that a file no longer in the page does not stay in the site and its worker's set.
rm -rf "$site"
mkdir -p "$site"
cp platform/web/page/* "$site/"
cp res/desktop/icons/quellmar-{16,32,192,512}.png "$site/"
cp "$build/Quellmar.js" "$build/Quellmar.wasm" "$site/"

# The build's version, from the files' contents: the service worker's set and the tags with
# which index.html names its files.
python3 scripts/web-version.py "$site" >/dev/null
echo "$site"
