#!/usr/bin/env bash
# Makes a 32-bit Wine prefix in which Quellmar and its installer look as on a Japanese Windows:
# the dialog fonts and the Japanese fonts of the installer's pages (ＭＳ Ｐゴシック) replaced by
# IPAGothic and IPAPGothic (without them Japanese shows as empty boxes), Wine's own
# fonts in its Fonts folder, the PulseAudio driver for sound, and windows that Wine frames
# itself (without a window manager every dialog would otherwise wait two seconds to close).
#
# Usage: scripts/wine-prefix.sh FOLDER     then: WINEPREFIX=FOLDER wine Quellmar.exe
# Needs a display (DISPLAY) while it runs; every step has a deadline.
set -euo pipefail

prefix=${1:?usage: scripts/wine-prefix.sh FOLDER}
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=${WINEDEBUG:--all}
# No .NET or HTML engine to download, and no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

mkdir -p "$prefix"
# Written as UTF-16 with its byte-order mark (regedit's version 5 format), since the names of
# the fonts that NSIS's Japanese pages ask for are Japanese.
iconv -f UTF-8 -t UTF-16 > "$prefix/quellmar.reg" <<'REG'
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"="pulse"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"MS UI Gothic"="IPAGothic"
"MS Shell Dlg"="IPAGothic"
"MS Shell Dlg 2"="IPAGothic"
"ＭＳ Ｐゴシック"="IPAPGothic"
"MS PGothic"="IPAPGothic"
"ＭＳ ゴシック"="IPAGothic"
"MS Gothic"="IPAGothic"
REG
# The first program makes the new prefix itself. (An explicit "wineboot -i" would boot it a
# second time and leave two service managers behind, and every later program would then wait
# 20 s for a service that never starts.)
timeout 120 wine regedit /S "$prefix/quellmar.reg"
cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
