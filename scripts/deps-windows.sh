#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing for the Windows build: "build" (MinGW-w64,
# the build tools, NSIS and zip for the packages) or "test" (also Wine, 32-bit, with fonts,
# GoogleTest's sources and a virtual X server).
set -euo pipefail

purpose=${1:-test}
packages=(cmake ninja-build g++-mingw-w64-i686 binutils-mingw-w64-i686 nsis zip)
if [ "$purpose" = test ]; then
  packages+=(googletest wine wine32:i386 libpulse0:i386 fonts-wine fonts-ipafont-gothic
             xvfb xauth x11-utils imagemagick)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
# 32-bit Wine comes from Debian's i386 packages.
if [ "$purpose" = test ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
