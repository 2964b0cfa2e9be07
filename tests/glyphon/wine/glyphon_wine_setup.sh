#!/bin/sh
# Prepares the Wine prefix of the glyphon.exe tests once before them (Wine's first start in a new
# prefix takes up to a minute): created, and with Wine's crash dialog off, so that a crash ends
# the program instead of waiting for a click that never comes.
#   glyphon_wine_setup.sh <glyphon.exe>      (WINEPREFIX set by the caller)
set -eu
if [ ! -f "$1" ]; then
    echo "$1 is missing: build it with scripts/build-windows.sh" >&2
    exit 1
fi
wineboot -i
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
