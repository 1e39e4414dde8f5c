#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh play
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELLMAR_TESTS=OFF -DQUELLMAR_BENCH=OFF
cmake --build build/release --target Quellmar
exec build/release/Quellmar
