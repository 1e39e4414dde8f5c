#!/usr/bin/env bash
# The installer's first page and the uninstaller's first page as a player sees them under Wine
# (not silent), with their Japanese text drawn: each page is taken from the screen twice, in a
# prefix made by scripts/wine-prefix.sh and again with the Japanese fonts that NSIS's pages ask
# for (ＭＳ Ｐゴシック, ＭＳ ゴシック) no longer replaced, where Wine draws every Japanese
# character as the same empty box. The text is drawn when the two differ in many pixels of the
# page. QUELLMAR_PAGES_DIR=folder keeps the four screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh
ci_utf8_locale
unset PULSE_SERVER PULSE_COOKIE
scripts/deps-windows.sh test
scripts/build-windows.sh >/dev/null
setup=$(ls "$PWD"/build/win32-release/Quellmar-*-setup.exe)

work=$(mktemp -d /tmp/quellmar-pages.XXXXXX)
stop() {
  ci_stop_wine
  rm -rf "$work"
}
trap stop EXIT
fail() { echo "windows-installer-pages.sh: $*" >&2; exit 1; }
shots=${QUELLMAR_PAGES_DIR:-$work/shots}
mkdir -p "$shots"

ci_start_wine "$work" 1024x768x24

# The screen once a window whose name holds $1 has been shown and drawn: two screenshots half a
# second apart are the same.
take_page() {
  local name=$1 out=$2 _
  for _ in $(seq 600); do
    xwininfo -root -tree 2>/dev/null | grep -qF "$name" && break
    sleep 0.1
  done
  xwininfo -root -tree | grep -qF "$name" || fail "no window named $name"
  import -window root -display "$DISPLAY" "$work/previous.png"
  for _ in $(seq 120); do
    sleep 0.5
    import -window root -display "$DISPLAY" "$out"
    [ "$(compare -metric AE "$out" "$work/previous.png" null: 2>&1)" = 0 ] && return 0
    mv "$out" "$work/previous.png"
  done
  fail "the window $name did not stay still"
}

# The first page of a program (a Windows path or file) into a PNG, every program ended after
# and the server kept for the next one.
take_first_page() {
  local program=$1 png=$2 pid
  ci_wine wine "$program" >/dev/null 2>&1 &
  pid=$!
  take_page "Quellmar" "$png"
  ci_wine wineserver -k || true
  wait "$pid" || true
  ci_wine wineserver -w || true
  ci_wine wineserver -p
}

# Both first pages, into $1-installer.png and $1-uninstaller.png.
take_pages() {
  local tag=$1
  take_first_page "$setup" "$shots/$tag-installer.png"
  ci_wine timeout 120 wine "$setup" /S 2>/dev/null || fail "the installer failed"
  take_first_page 'C:\Program Files\Quellmar\Uninstall.exe' "$shots/$tag-uninstaller.png"
  rm -rf "$WINEPREFIX/drive_c/Program Files/Quellmar"
}

take_pages fonts
# The Japanese names no longer replaced: what a prefix without them shows. (A prefix that never
# replaced them has nothing to remove, and fails below.)
for font in 'ＭＳ Ｐゴシック' 'MS PGothic' 'ＭＳ ゴシック' 'MS Gothic'; do
  ci_wine timeout 60 wine reg delete \
    'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$font" /f \
    >/dev/null 2>&1 || true
done
take_pages boxes

for page in installer uninstaller; do
  # The page differs from an empty screen, so it was shown at all.
  convert "$shots/fonts-$page.png" -fill black -colorize 100 "$work/black.png"
  shown=$(compare -metric AE "$shots/fonts-$page.png" "$work/black.png" null: 2>&1 || true)
  differ=$(compare -metric AE "$shots/fonts-$page.png" "$shots/boxes-$page.png" null: 2>&1 || true)
  echo "windows-installer-pages.sh: the $page's first page: $shown pixels shown," \
    "$differ of them unlike its empty boxes"
  [ "$shown" -gt 20000 ] || fail "the $page's first page was not shown"
  [ "$differ" -gt 5000 ] || fail "the $page's first page shows its Japanese text as empty boxes"
done
echo "windows-installer-pages.sh: both first pages draw their Japanese text"
