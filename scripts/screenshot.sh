#!/usr/bin/env bash
# Takes the README's screenshots of the font editor on the offscreen platform: the sample font
# into docs/glyphon.png, and the sample font with the Russian alphabet imported from
# samples/font/DejaVuSans.ttf into docs/glyphon-import.png.
#   scripts/screenshot.sh                    build (scripts/setup.sh release), then grab
#   scripts/screenshot.sh --regenerate-font  also render samples/font/dejavu16.fnt anew with
#                                            tools/fontgen from the installed DejaVu Sans
#   scripts/screenshot.sh --wine             only docs/glyphon-wine.png: glyphon.exe under Wine
#                                            with the sample font, as its Wine test shows it
#                                            (runs scripts/test-windows.sh glyphon)
# BUILD_DIR=<dir> uses an existing build instead of running the set-up.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--wine" ]; then
    scripts/test-windows.sh glyphon
    mkdir -p docs
    # The main window (menu bar and client area) as the views test saw it match the core's.
    cp build/wine-tests/glyphon-wine/views/shown/window-1.png docs/glyphon-wine.png
    echo "docs/glyphon-wine.png written"
    exit 0
fi

build="${BUILD_DIR:-}"
if [ -z "$build" ]; then
    scripts/setup.sh release
    build=build/release
fi
export QT_QPA_PLATFORM=offscreen

if [ "${1:-}" = "--regenerate-font" ]; then
    "$build/tools/fontgen/fontgen" samples/font/dejavu16.fnt "DejaVu Sans" 12
fi
mkdir -p docs
"$build/glyphon/qt/glyphon_screenshot" samples/font/dejavu16.fnt docs/glyphon.png
"$build/glyphon/qt/glyphon_import_screenshot" samples/font/dejavu16.fnt samples/font/DejaVuSans.ttf \
    docs/glyphon-import.png
echo "docs/glyphon.png and docs/glyphon-import.png written"
