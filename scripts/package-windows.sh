#!/usr/bin/env bash
# Builds scrivox.exe and glyphon.exe for Windows (scripts/build-windows.sh) and packs them with the
# sample game, the sample font and a short text on how to start each into one zip, whose path is
# printed at the end. Installs zip and unzip when missing.
#   scripts/package-windows.sh   -> build/windows/gametext-tools-windows.zip
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh
scripts/install-packages.sh zip unzip

scrivox=build/windows/scrivox/scrivox.exe
glyphon=build/windows/glyphon/win32/glyphon.exe
for exe in "$scrivox" "$glyphon"; do
    if [ ! -f "$exe" ]; then
        echo "$exe was not built by scripts/build-windows.sh" >&2
        exit 1
    fi
done

name=gametext-tools
zip="$PWD/build/windows/$name-windows.zip"
stage=build/windows/package
rm -rf "$stage" "$zip"
mkdir -p "$stage/$name/game" "$stage/$name/font"
cp "$scrivox" "$glyphon" "$stage/$name/"
cp samples/game/*.tbl samples/game/*.msg "$stage/$name/game/"
cp samples/font/dejavu16.fnt samples/font/DejaVuSans.ttf "$stage/$name/font/"
# The texts with CR LF line ends: Notepad before Windows 10 shows bare LF ends as one line.
sed 's/$/\r/' scripts/windows/README-Windows.txt >"$stage/$name/README-Windows.txt"
sed 's/$/\r/' samples/font/DejaVuSans-LICENSE.txt >"$stage/$name/font/DejaVuSans-LICENSE.txt"

(cd "$stage" && zip -q -X -r "$zip" "$name")
rm -rf "$stage"
unzip -l "$zip"
echo "$zip"
