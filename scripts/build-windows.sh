#!/usr/bin/env bash
# Installs what is missing and cross-builds the 32-bit Windows executable with MinGW-w64:
# build/win32-release/Quellmar.exe, one file that needs nothing beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps-windows.sh build
cmake -S . -B build/win32-release -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUELLMAR_TESTS=OFF
cmake --build build/win32-release --target Quellmar
echo "Built build/win32-release/Quellmar.exe"
