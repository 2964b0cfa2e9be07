#!/usr/bin/env bash
# Builds the optimised tree (scripts/setup.sh release) and runs every benchmark, or the named ones:
#   scripts/bench.sh [codingtable] [long-line] [scrivox] [fontdata] [glyphon]
# Each prints its own figures and their ratios to a baseline measured in the same run. Run it on
# a quiet machine: other load moves the figures.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh release
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(codingtable long-line scrivox fontdata glyphon)
for name in "${names[@]}"; do
    case "$name" in
        codingtable) exe=build/release/bench/codingtable/codingtable_bench ;;
        long-line) exe=build/release/bench/codingtable/codingtable_long_line_bench ;;
        scrivox) exe=build/release/bench/scrivox/scrivox_bench ;;
        fontdata) exe=build/release/bench/fontdata/fontdata_bench ;;
        glyphon) exe=build/release/bench/glyphon/glyphon_refresh_bench ;;
        *) echo "unknown benchmark: $name" >&2; exit 2 ;;
    esac
    echo "== $name"
    QT_QPA_PLATFORM=offscreen "$exe"
done
