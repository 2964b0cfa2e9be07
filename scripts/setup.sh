#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then configures and builds.
#   scripts/setup.sh release   -> build/release (optimised)
#   scripts/setup.sh debug     -> build/debug (AddressSanitizer + UBSan, warnings as errors)
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-release}"
scripts/install-packages.sh build-essential cmake ninja-build libgtest-dev libgmock-dev qt6-base-dev \
    libgl-dev clang-format fonts-dejavu-core libstb-dev

case "$kind" in
    release)
        cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DGT_TESTS=OFF ;;
    debug)
        cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGT_SANITIZE=ON \
              -DGT_WERROR=ON -DGT_BENCH=OFF ;;
    *)
        echo "usage: scripts/setup.sh release|debug" >&2; exit 2 ;;
esac
cmake --build "build/$kind" -j"$(nproc)"
