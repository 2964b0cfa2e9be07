#!/usr/bin/env bash
# Builds scrivox.exe and glyphon.exe for 64-bit Windows with MinGW-w64, installing the toolchain
# when missing. Each program is a single file that needs no DLL beside it; their paths are
# printed at the end.
#   scripts/build-windows.sh   -> build/windows/scrivox/scrivox.exe
#                                 build/windows/glyphon/win32/glyphon.exe
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64 libstb-dev

cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=Release -DGT_WERROR=ON -DGT_GLYPHON=ON -DGT_TESTS=OFF -DGT_BENCH=OFF \
      >/dev/null
cmake --build build/windows --target scrivox glyphon -j"$(nproc)"

# Only DLLs that come with Windows may be imported: a run-time DLL would have to travel with the
# program. glyphon.exe adds the window's: controls, common dialogs, drawing, the Imaging
# Component's COM objects.
system_dlls='kernel32|msvcrt|ucrtbase|api-ms-win-.*|user32|advapi32|shell32|gdi32|comctl32'
system_dlls+='|comdlg32|ole32|oleaut32|windowscodecs'
for exe in build/windows/scrivox/scrivox.exe build/windows/glyphon/win32/glyphon.exe; do
    extra=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' |
            grep -viE "^($system_dlls)\.dll$" || true)
    if [ -n "$extra" ]; then
        echo "$(basename "$exe") needs DLLs that Windows does not have: $extra" >&2
        exit 1
    fi
done
echo "$(pwd)/build/windows/scrivox/scrivox.exe"
echo "$(pwd)/build/windows/glyphon/win32/glyphon.exe"
