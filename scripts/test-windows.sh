#!/usr/bin/env bash
# The Windows test command: builds scrivox.exe with MinGW-w64 and runs the end-to-end tests of
# scrivox and the sample round trip against it under Wine. Installs MinGW-w64, Wine and the
# locale data when missing. Kept apart from scripts/test.sh, whose run it would lengthen too much.
#   scripts/test-windows.sh   -> tests in build/wine-tests (Wine prefix and locale there too)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build-windows.sh

scripts/install-packages.sh build-essential cmake ninja-build libgtest-dev wine64 locales

# The test runner is a Linux program that starts "wine scrivox.exe"; it needs no sanitizer, as
# the code under test is the Windows program.
build=build/wine-tests
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGT_WERROR=ON -DGT_GLYPHON=OFF \
      -DGT_BENCH=OFF -DGT_WINE_TESTS=ON \
      -DGT_WINDOWS_SCRIVOX="$(pwd)/build/windows/scrivox/scrivox.exe" >/dev/null
cmake --build "$build" --target scrivox_wine_tests -j"$(nproc)"

echo "== scrivox.exe under Wine"
ctest --test-dir "$build" -R '^Wine\.' --output-on-failure -j"$(nproc)"

# glyphon's Win32 parts have test programs of their own, which the Windows build runs under Wine.
echo "== glyphon's Win32 parts under Wine"
cmake build/windows -DGT_GLYPHON=ON -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v wine)" >/dev/null
cmake --build build/windows --target glyphon_win32_tests -j"$(nproc)"
ctest --test-dir build/windows -R '^Win32\.' --output-on-failure
