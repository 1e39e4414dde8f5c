#!/usr/bin/env bash
# CI's package stage: builds the Debian package, checks it with lintian and hardening-check,
# installs it with apt-get as on a player's machine, plays it as an unprivileged player under
# Xvfb (a board cleared, a name entered, the score in the player's data folder), purges it and
# checks that nothing of it is left. Needs root (or sudo); refuses to run where the package is
# already installed, since it purges it at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh
sudo=("${ci_sudo[@]}")
if dpkg-query -W -f='${Status}' quellmar 2>/dev/null | grep -q 'installed'; then
  echo "quellmar is installed on this machine; remove it before this test" >&2
  exit 1
fi
scripts/deps.sh package

# The package, built with no tests in it (debian/rules).
scripts/build-deb.sh
debs=(build/deb/quellmar_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "expected one package: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}
# The source package and the binary packages (the .changes file names them all).
# Lintian leaves its caches in TMPDIR: a folder of its own, removed after.
lintian_tmp=$(mktemp -d /tmp/quellmar-lintian.XXXXXX)
status=0
TMPDIR=$lintian_tmp lintian --pedantic --fail-on error,warning build/deb/quellmar_*.changes ||
  status=$?
rm -rf "$lintian_tmp"
[ "$status" -eq 0 ] || exit "$status"

# The smoke test, in a folder that the player may read.
build=$(ci_configure_test_build -q)
ci_build "$build" --target smoke_tests
tmp=$(ci_shared_dir package)
installed=0
cleanup() {
  [ "$installed" -eq 1 ] && "${sudo[@]}" apt-get purge -y -qq quellmar >/dev/null 2>&1
  rm -rf "$tmp"
}
trap cleanup EXIT
ci_copy_for "" "$tmp" "$build/tests/smoke/smoke_tests"

echo "Installing $deb"
installed=1
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb"
dpkg-query -L quellmar | sort > "$tmp/files"

fail() { echo "FAIL: $*" >&2; exit 1; }
game=/usr/lib/games/quellmar/Quellmar
[ "$(readlink -f /usr/games/quellmar)" = "$game" ] ||
  fail "/usr/games/quellmar does not lead to $game"
setid=$(xargs -d '\n' stat -c '%A %n' <"$tmp/files" | awk '$1 ~ /[sS]/')
[ -z "$setid" ] || fail "set-id files: $setid"
# Debian 12's start files (crt1.o, crti.o) carry no control-flow mark, so no program linked
# there has one; every other hardening check must pass.
hardening-check --nocfprotection "$game"
desktop-file-validate /usr/share/applications/io.github.quellmar.Quellmar.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.github.quellmar.Quellmar.metainfo.xml
man --warnings -l /usr/share/man/man6/quellmar.6.gz >/dev/null

# Played by a player: the game's folder cannot take the scores, its data folder does.
timeout --kill-after=10 300 scripts/as-player.sh \
  env QUELLMAR_SMOKE_INSTALLED=/usr/games/quellmar "$tmp/smoke_tests" \
  --gtest_filter='Smoke.ShowsTheDealtBoardAndEndsOnEsc:SmokeEntry.*'

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quellmar
installed=0
if dpkg-query -W quellmar >/dev/null 2>&1; then fail "dpkg still knows quellmar"; fi
# What is left of its paths are folders that other packages hold too.
left=()
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  if [ -e "$path" ] || [ -L "$path" ]; then
    [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 || left+=("$path")
  fi
done <"$tmp/files"
[ ${#left[@]} -eq 0 ] || fail "left behind after the purge: ${left[*]}"
echo "The package built, passed lintian, installed, played and purged cleanly."
