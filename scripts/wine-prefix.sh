#!/usr/bin/env bash
# Makes a 32-bit Wine prefix in which Quellmar looks as on a Japanese Windows: the dialog
# fonts stand in for by IPAGothic (without them Japanese shows as empty boxes), Wine's own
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
cat > "$prefix/quellmar.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Audio"="pulse"

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes]
"MS UI Gothic"="IPAGothic"
"MS Shell Dlg"="IPAGothic"
"MS Shell Dlg 2"="IPAGothic"
REG
# The first program makes the new prefix itself. (An explicit "wineboot -i" would boot it a
# second time and leave two service managers behind, and every later program would then wait
# 20 s for a service that never starts.)
timeout 120 wine regedit /S "$prefix/quellmar.reg"
cp /usr/share/wine/fonts/* "$prefix/drive_c/windows/Fonts/"
