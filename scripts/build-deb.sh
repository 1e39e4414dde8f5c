#!/usr/bin/env bash
# Builds the Debian package from the working tree (committed or not, without what .gitignore
# leaves out) into build/deb/: quellmar_<version>_<arch>.deb beside its source package.
# Installs the package's build dependencies when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh

sudo=("${ci_sudo[@]}")
if ! command -v dpkg-buildpackage >/dev/null || ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  echo "Installing the package's build dependencies"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    dpkg-dev
  # debian/control's Build-Depends and build-essential.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq \
    --no-install-recommends ./
fi

version=$(dpkg-parsechangelog -S Version)
out=build/deb
tree="$out/quellmar-$version"
rm -rf "$out"
mkdir -p "$tree"
# A native source package holds its whole folder: only what the repository would hold.
ci_copy_sources "$tree"
# Below the priority of the tests that CI runs beside it.
(cd "$tree" && nice -n "${QUELLMAR_BUILD_NICE:-10}" \
   dpkg-buildpackage --no-sign -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}")
rm -rf "$tree"
ls "$out"/*.deb
