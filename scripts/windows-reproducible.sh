#!/usr/bin/env bash
# The Windows build is reproducible: the sources, copied to two folders of different names and
# built in each by scripts/build-windows.sh, give the same executable, installer and zip, byte
# for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh
scripts/deps-windows.sh build
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
# Without the compiler cache: with a base_dir in its settings the second build's objects could
# come from the first's, and a build path in them would then go unseen.
export QUELLMAR_CCACHE=0 CCACHE_DISABLE=1
work=$(mktemp -d /tmp/quellmar-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT
for copy in a/quellmar b/another-folder; do
  mkdir -p "$work/$copy"
  ci_copy_sources "$work/$copy"
  (cd "$work/$copy" && SOURCE_DATE_EPOCH=$epoch QUELLMAR_WIN32_RELEASE_DIR=out \
     scripts/build-windows.sh >"$work/$(dirname "$copy").log" 2>&1) ||
    { cat "$work/$(dirname "$copy").log"; exit 1; }
done
status=0
for file in Quellmar.exe Quellmar-*-setup.exe Quellmar-*-portable.zip; do
  first=$(cd "$work/a/quellmar/out" && sha256sum $file)
  second=$(cd "$work/b/another-folder/out" && sha256sum $file)
  if [ "$first" = "$second" ]; then
    echo "windows-reproducible.sh: same in both builds: $first"
  else
    echo "windows-reproducible.sh: the two builds differ: $first / $second" >&2
    status=1
  fi
done
exit $status
