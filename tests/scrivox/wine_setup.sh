#!/bin/sh
# Prepares what the Wine tests need, once before them: the Wine prefix (Wine's first start in a
# new prefix takes up to a minute, and tests starting together must not race to create it) and
# the Russian locale the tests run Wine in, compiled into LOCPATH.
#   wine_setup.sh <scrivox.exe>      (WINEPREFIX and LOCPATH set by the caller)
set -eu
exe="$1"
if [ ! -f "$exe" ]; then
    echo "$exe is missing: build it with scripts/build-windows.sh" >&2
    exit 1
fi
if [ ! -d "$LOCPATH/ru_RU.UTF-8" ]; then
    mkdir -p "$LOCPATH"
    localedef -i ru_RU -f UTF-8 "$LOCPATH/ru_RU.UTF-8"
fi
wineboot -i
