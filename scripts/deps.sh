#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing for the given purpose: "play" or "test".
set -euo pipefail

purpose=${1:-test}
packages=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libpulse-dev libxcb1-dev libfontconfig-dev fonts-ipafont-gothic)
if [ "$purpose" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
             xvfb xauth imagemagick libxcb-xtest0-dev dbus-daemon at-spi2-core libatspi2.0-dev
             pulseaudio pulseaudio-utils g++-mingw-w64-i686
             binutils-mingw-w64-i686 desktop-file-utils appstream python3)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
