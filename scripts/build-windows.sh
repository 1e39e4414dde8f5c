#!/usr/bin/env bash
# Installs what is missing and cross-builds the 32-bit Windows executable with MinGW-w64, then
# packs it for players, all in build/win32-release:
#   Quellmar.exe                     one file that needs nothing beside it (stripped)
#   Quellmar-VERSION-setup.exe       the installer (NSIS): Program Files, Start menu, uninstaller
#   Quellmar-VERSION-portable.zip    Quellmar/Quellmar.exe, to unpack anywhere
# The same commit gives the same bytes: file times are the commit's.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh
scripts/deps-windows.sh build
out=${QUELLMAR_WIN32_RELEASE_DIR:-build/win32-release}
# shellcheck disable=SC2046 # the arguments are words
cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUELLMAR_TESTS=OFF $(ci_cache_args)
ci_build "$out" --target Quellmar

# The version of the resource script's record, 1,0,0,1 as 1.0.0.1.
version=$(sed -n 's/^ *FILEVERSION *\([0-9]*\),\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1.\2.\3.\4/p' \
  res/Quellmar.rc)
[ -n "$version" ] || { echo "no FILEVERSION in res/Quellmar.rc" >&2; exit 1; }
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/Quellmar"
cp "$out/Quellmar.exe" "$stage/Quellmar/Quellmar.exe"
touch -d "@$epoch" "$stage/Quellmar/Quellmar.exe" "$stage/Quellmar"

zip_file=$PWD/$out/Quellmar-$version-portable.zip
rm -f "$zip_file"
(cd "$stage" && TZ=UTC zip -q -X -r "$zip_file" Quellmar)
touch -d "@$epoch" "$zip_file"

setup=$PWD/$out/Quellmar-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DEXE="$stage/Quellmar/Quellmar.exe" -DVERSION="$version" \
  -DOUT="$setup" res/windows/Quellmar.nsi
echo "Built $out/Quellmar.exe, $out/Quellmar-$version-setup.exe and" \
  "$out/Quellmar-$version-portable.zip"
