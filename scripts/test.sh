#!/usr/bin/env bash
# The whole test command: set-up, style check, sanitizer build, every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh debug

echo "== clang-format"
git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run -Werror

echo "== tests"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/debug --output-on-failure -j"$(nproc)"
scripts/fuzz.sh 20
