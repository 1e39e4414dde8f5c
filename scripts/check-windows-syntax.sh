#!/usr/bin/env bash
# Compiles every source file of the game (app/ game/ ranking/ dialogs/ res/) for Windows with
# MinGW-w64, syntax only, with <windows.h> included first: the game's code and the layer's
# headers it sees must build unchanged against the real Win32 API.
set -euo pipefail
cd "$(dirname "$0")/.."
cxx=${MINGW_CXX:-i686-w64-mingw32-g++}
command -v "$cxx" >/dev/null || { echo "check-windows-syntax.sh: $cxx not found" >&2; exit 1; }
folders=()
for d in app game ranking dialogs res; do [ -d "$d" ] && folders+=("$d"); done
files=$(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
failed=0
for f in $files; do
  # A header is compiled as a file that includes it, so #pragma once stays in a header.
  if [ "${f%.h}" != "$f" ]; then input=(-include "$f" -x c++ /dev/null); else input=(-x c++ "$f"); fi
  if ! "$cxx" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I. \
       -include windows.h "${input[@]}"; then
    echo "check-windows-syntax.sh: $f does not compile for Windows" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] && echo "check-windows-syntax.sh: $(echo "$files" | wc -l) files compile for Windows"
exit "$failed"
