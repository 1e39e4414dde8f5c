#!/usr/bin/env bash
# Makes platform/cp932/Cp932Table.cpp again from this machine's glibc iconv ("CP932"): builds
# the generator with the host's g++, runs it, and replaces the table only when it succeeded.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Werror -I. \
  platform/cp932/generate/GenerateCp932.cpp -o "$work/generate-cp932"
"$work/generate-cp932" > "$work/Cp932Table.cpp"
mv "$work/Cp932Table.cpp" platform/cp932/Cp932Table.cpp
echo "platform/cp932/Cp932Table.cpp: $(grep -c '^    {  //' platform/cp932/Cp932Table.cpp) rows"
