#!/usr/bin/env bash
# CI's back-end deletion chain: deletes each back end's own folder in turn from a copy of the
# sources, then configures, builds and tests what is left, so that no shared CMake or test
# leans on a folder that a port may not have. The Linux set's posix/, iconv/ and pulse/ serve
# the null back end's tests too, so they stay. Exits non-zero when any deletion breaks the
# configure, the build or the tests, and says which. Tones are not required (the other chains
# check them), and no sound server of the caller's is used: one that other chains' tone tests
# record meanwhile would hear these. The tests that time real tones are left to those chains.
#   platform/qt             the native build over QUELLMAR_BACKEND=null
#   platform/win32          the native build
#   platform/web, webstorage, webaudio, cp932
#                           the native build
#   platform/null           the native build, and the Emscripten build's configure and its
#                           pure suites under node
# QUELLMAR_DELETIONS="qt null" runs only those. Compiles go through ccache where it is
# installed, into a cache of the run's own unless CCACHE_DIR names one; builds run
# CMAKE_BUILD_PARALLEL_LEVEL jobs (the processors by default), the tests as many as processors.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C.UTF-8
unset QUELLMAR_REQUIRE_SOUND
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# Emscripten's tools need Debian's node modules (acorn).
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

work=$(mktemp -d "${TMPDIR:-/tmp}/quellmar-deletion.XXXXXX")
trap 'rm -rf "$work"' EXIT
unset PULSE_SERVER PULSE_COOKIE PULSE_SINK
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_DIR=${CCACHE_DIR:-$work/ccache}
fi

# The sources alone: what git tracks or would track, else everything but build folders.
pristine=$work/pristine
mkdir "$pristine"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$pristine"
else
  tar --exclude='./build*' --exclude=./.git --exclude=node_modules -cf - . | tar -xf - -C "$pristine"
fi

# Every deletion is built in the same folders, so that ccache sees the same paths each time.
tree=$work/tree
failures=()
step() {  # name, command...: runs the command, its output kept unless it fails
  local name=$1 log
  shift
  log=$work/log
  if "$@" >"$log" 2>&1; then
    echo "  $name: ok$(grep -o ', 0 tests failed out of [0-9]*' "$log" | sed 's/, 0 tests failed out of/,/')" >&2
    return 0
  fi
  tail -n 60 "$log" >&2
  echo "backend-deletion-test: without platform/$deleted: $name failed" >&2
  failures+=("platform/$deleted: $name")
  return 1
}

# The tests that time real tones on a sound server: they are no deletion's, the other chains
# run them at full priority, and beside a loaded machine this chain's low one would starve them.
real_time_tones='^(ToneOnTheSink|ToneOnAPrivateServer)\.'

native() {  # extra cmake arguments...
  step "native configure" cmake -S "$tree" -B "$tree/build/native" -G Ninja "${launcher[@]}" "$@" &&
    step "native build" cmake --build "$tree/build/native" &&
    step "native tests" ctest --test-dir "$tree/build/native" --output-on-failure \
      -j "$(nproc)" --timeout 300 -E "$real_time_tones"
}

web_pure_suites() {
  local build=$tree/build/web
  step "Emscripten configure" emcmake cmake -S "$tree" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" &&
    step "node suites' build" cmake --build "$build" --target tests/web/all &&
    step "node suites" ctest --test-dir "$build/tests/web" --output-on-failure \
      -j "$(nproc)"
}

deletions=${QUELLMAR_DELETIONS:-qt win32 web webstorage webaudio cp932 null}
for deleted in $deletions; do
  start=$SECONDS
  rm -rf "$tree"
  cp -a "$pristine" "$tree"
  if [ ! -d "$tree/platform/$deleted" ]; then
    echo "backend-deletion-test: no folder platform/$deleted" >&2
    failures+=("platform/$deleted: no such folder")
    continue
  fi
  rm -rf "${tree:?}/platform/$deleted"
  echo "without platform/$deleted:" >&2
  case $deleted in
    qt) native -DQUELLMAR_BACKEND=null || true ;;
    null) { native || true; } && { web_pure_suites || true; } ;;
    *) native || true ;;
  esac
  echo "  $((SECONDS - start)) s" >&2
done
rm -rf "$tree"

if [ ${#failures[@]} -gt 0 ]; then
  echo "backend-deletion-test: FAILED:" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "backend-deletion-test: every deletion configures, builds and passes its tests" >&2
