#!/usr/bin/env bash
# The Windows test command: builds scrivox.exe and glyphon.exe with MinGW-w64, runs the end-to-end
# tests of scrivox and the sample round trip against scrivox.exe under Wine, and runs glyphon.exe
# under Wine on a virtual X display (Xvfb): its views against the core's rendering, and a session
# driven through its window with xdotool whose saved font must be the core's byte for byte.
# Installs MinGW-w64, Wine, Xvfb, xdotool, ImageMagick and the locale data when missing. Kept apart
# from scripts/test.sh, whose run it would lengthen too much.
#   scripts/test-windows.sh           -> tests in build/wine-tests (Wine prefixes and locale there)
#   scripts/test-windows.sh glyphon   -> only the tests of glyphon.exe
# A failed glyphon test keeps its screenshots and log in build/wine-tests/glyphon-wine/<test>.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh

scripts/install-packages.sh build-essential cmake ninja-build libgtest-dev libstb-dev wine64 \
    locales xvfb xdotool imagemagick

# The test runners are Linux programs that start "wine scrivox.exe" and "wine glyphon.exe"; they
# need no sanitizer, as the code under test is the Windows programs.
build=build/wine-tests
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGT_WERROR=ON -DGT_GLYPHON=OFF \
      -DGT_BENCH=OFF -DGT_WINE_TESTS=ON \
      -DGT_WINDOWS_SCRIVOX="$(pwd)/build/windows/scrivox/scrivox.exe" \
      -DGT_WINDOWS_GLYPHON="$(pwd)/build/windows/glyphon/win32/glyphon.exe" >/dev/null
cmake --build "$build" --target scrivox_wine_tests glyphon_wine_tests -j"$(nproc)"

# Each part runs whatever the others gave; the command fails when any did.
failed=()
if [ "${1:-}" != glyphon ]; then
    echo "== scrivox.exe under Wine"
    ctest --test-dir "$build" -R '^Wine\.' -E '^Wine\.Glyphon' --output-on-failure -j"$(nproc)" ||
        failed+=("scrivox.exe under Wine")
fi

# glyphon's Win32 parts have test programs of their own, which the Windows build runs under Wine.
echo "== glyphon's Win32 parts under Wine"
cmake build/windows -DGT_GLYPHON=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine)" >/dev/null
cmake --build build/windows --target glyphon_win32_tests -j"$(nproc)"
ctest --test-dir build/windows -R '^Win32\.' --output-on-failure || failed+=("glyphon's Win32 parts")

echo "== glyphon.exe under Wine on Xvfb"
ctest --test-dir "$build" -R '^Wine\.Glyphon' --output-on-failure || failed+=("glyphon.exe under Wine")

# The download: both programs start from the unpacked zip, and the sample game's commands of its
# README-Windows.txt rebuild the message files byte for byte.
if [ "${1:-}" != glyphon ]; then
    echo "== the download"
    zip="$(scripts/package-windows.sh | tail -n1)"
    unpacked="$build/package"
    rm -rf "$unpacked"
    mkdir -p "$unpacked"
    unzip -q "$zip" -d "$unpacked"
    if (cd "$unpacked"/gametext-tools &&
        export WINEPREFIX="$PWD/../../wine-prefix" WINEDEBUG=-all &&
        wine glyphon.exe --help | grep -q '^Usage: glyphon' &&
        wine cmd /c 'xcopy /i game demo' >/dev/null &&
        wine scrivox.exe -e demo 'demo\game.tbl' 'demo\game.txt' 'demo\game.opt' >/dev/null &&
        rm demo/*.msg &&
        wine scrivox.exe -b demo 'demo\game.tbl' 'demo\game.txt' 'demo\game.opt' >/dev/null &&
        for msg in game/*.msg; do cmp "$msg" "demo/${msg#game/}" || exit 1; done); then
        echo "The zip's programs start, and its sample game comes back byte for byte."
    else
        failed+=("the download")
    fi
fi

if [ ${#failed[@]} -gt 0 ]; then
    printf 'FAILED: %s\n' "${failed[@]}" >&2
    exit 1
fi
echo "All the Windows tests that ran passed."
