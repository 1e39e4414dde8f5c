#!/usr/bin/env bash
# The installer as a player meets it, under Wine on an X server and in a Wine prefix of their
# own, both gone afterwards: installed silently (/S) into Program Files, with its shortcut and
# its entry among the installed programs; the installed game started from there and a board
# cleared, the score found in the player's folder; uninstalled silently, after which only the
# scores remain.
#
# Windows keeps a player out of Program Files by its access lists; Wine has none, so the
# folder's Unix permissions stand in for them, and as root the player is the user "nobody",
# whom they bind.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/ci.sh
ci_utf8_locale
# The player may not reach the sound server of whoever runs this stage (CI's lives in a folder
# only root may enter); the Windows stage tests the tones, this one plays silently.
unset PULSE_SERVER PULSE_COOKIE QUELLMAR_REQUIRE_SOUND
scripts/deps-windows.sh test
scripts/build-windows.sh >/dev/null
build=${QUELLMAR_WIN32_BUILD_DIR:-build/win32}
# shellcheck disable=SC2046 # the arguments are words
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake $(ci_cache_args) \
  >/dev/null
ci_build "$build" --target play_tests >/dev/null

setup=$(ls build/win32-release/Quellmar-*-setup.exe)
work=$(ci_shared_dir installer)
[ "$(id -u)" -ne 0 ] || ci_wine_user=nobody
ci_copy_for "${ci_wine_user:-$(id -un)}" "$work" "$setup" "$build/tests/win32/play_tests.exe"
stop() {
  ci_stop_wine
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap stop EXIT
fail() { echo "windows-installer-test.sh: $*" >&2; exit 1; }

ci_start_wine "$work" 1024x768x24
wine() { ci_wine timeout 120 wine "$@" 2>/dev/null; }

key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quellmar'
dir="$WINEPREFIX/drive_c/Program Files/Quellmar"
shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quellmar.lnk"

wine "$work/$(basename "$setup")" /S || fail "the installer failed"
[ "$(ls "$dir")" = "$(printf 'Quellmar.exe\nUninstall.exe')" ] ||
  fail "Program Files\\Quellmar holds: $(ls "$dir" | tr '\n' ' ')"
cmp "$dir/Quellmar.exe" build/win32-release/Quellmar.exe || fail "the installed game differs"
[ -f "$shortcut" ] || fail "no shortcut in the Start menu"
# The entry as the registry holds it (reg query would print in the console's code page).
wine reg export "$key" 'C:\entry.reg' /y || fail "no uninstall entry"
entry=$(iconv -f UTF-16 -t UTF-8 <"$WINEPREFIX/drive_c/entry.reg" | tr -d '\r')
version=$(basename "$setup" | sed 's/^Quellmar-\(.*\)-setup.exe$/\1/')
for want in '"DisplayName"="Quellmar"' '"Publisher"="Quellmar 開発チーム"' \
            "\"DisplayVersion\"=\"$version\"" \
            '"DisplayIcon"="\"C:\\Program Files\\Quellmar\\Quellmar.exe\",0"' \
            '"UninstallString"="\"C:\\Program Files\\Quellmar\\Uninstall.exe\""'; do
  grep -qxF "$want" <<<"$entry" || fail "the uninstall entry lacks $want: $entry"
done

# The player cannot write beside the installed game.
chmod 555 "$dir"
ci_wine QUELLMAR_INSTALLED_EXE='C:\Program Files\Quellmar\Quellmar.exe' \
  timeout 200 wine "$work/play_tests.exe" --gtest_filter='Dpi/InstalledGame.*' \
  2>/dev/null | tee "$work/play.log"
grep -q '^\[  PASSED  \] 1 test' "$work/play.log" && ! grep -q SKIPPED "$work/play.log" ||
  fail "the installed game did not keep the score"
scores=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Quellmar/ranking.txt')
[ -n "$scores" ] || fail "no ranking.txt in the player's folder"
kept=$(sha256sum <"$scores")

# The uninstaller has the rights an administrator gives it on Windows.
chmod 755 "$dir"
wine "C:\\Program Files\\Quellmar\\Uninstall.exe" /S || fail "the uninstaller failed"
# It runs on from a copy of itself in the temporary folder.
for _ in $(seq 300); do [ -e "$dir" ] || break; sleep 0.1; done
[ ! -e "$dir" ] || fail "Program Files\\Quellmar is still there: $(ls "$dir" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "the shortcut is still there"
if wine reg query "$key" >/dev/null; then fail "the uninstall entry is still there"; fi
[ "$(sha256sum <"$scores")" = "$kept" ] || fail "the scores did not survive the uninstaller"
echo "windows-installer-test.sh: installed, played, uninstalled; the scores remain"
