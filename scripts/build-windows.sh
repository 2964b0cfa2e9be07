#!/usr/bin/env bash
# Builds scrivox.exe for 64-bit Windows with MinGW-w64, installing the toolchain when missing.
# The program is a single file that needs no DLL beside it; its path is printed at the end.
#   scripts/build-windows.sh   -> build/windows/scrivox/scrivox.exe
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64 libstb-dev

cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DGT_WERROR=ON -DGT_GLYPHON=OFF -DGT_TESTS=OFF -DGT_BENCH=OFF \
      >/dev/null
cmake --build build/windows --target scrivox -j"$(nproc)"

exe=build/windows/scrivox/scrivox.exe
# Only system DLLs may be imported: a run-time DLL would have to travel with the program.
extra=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
        grep -viE '^(kernel32|msvcrt|ucrtbase|api-ms-win-.*|user32|advapi32|shell32)\.dll$' || true)
if [ -n "$extra" ]; then
    echo "scrivox.exe needs DLLs that Windows does not have: $extra" >&2
    exit 1
fi
echo "$(pwd)/$exe"
