#!/usr/bin/env bash
# The whole test command: set-up, style check, sanitizer build with GCC, every test (the fuzz
# targets' committed seeds and kept crash inputs among them), then an optimised build with clang
# and its tests, so that a warning from either compiler fails. It runs no timed fuzzing, so two
# runs on one commit give the same answer; scripts/fuzz.sh fuzzes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh debug

echo "== clang-format"
git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run -Werror

echo "== tests (GCC, sanitizers)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/debug --output-on-failure -j"$(nproc)"

echo "== tests (clang, optimised)"
scripts/install-packages.sh clang-14
CC=clang-14 CXX=clang++-14 cmake -S . -B build/clang-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DGT_WERROR=ON -DGT_BENCH=OFF >/dev/null
cmake --build build/clang-release -j"$(nproc)"
ctest --test-dir build/clang-release --output-on-failure -j"$(nproc)"
