#!/usr/bin/env bash
# Builds the fuzz targets (clang's libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer)
# in build/fuzz and runs every target for the given number of seconds, two at a time.
#   scripts/fuzz.sh [seconds-per-target] [target ...]
# Each target starts from its seeds in fuzz/corpus/<target>/ and keeps what it finds in
# build/fuzz/corpus/<target>/, so later runs go on from there; the seeds are not changed. A crash,
# a failed property or an input that runs longer than 10 seconds fails the run and leaves the
# input in build/fuzz/artifacts/. FUZZ_JOBS sets how many targets run at once (default 2).
# Once its fault is mended, keep a crash input in fuzz/crashes/<target>/: the tests replay it,
# with the seeds, on every run (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
shift $(( $# > 0 ? 1 : 0 ))
jobs="${FUZZ_JOBS:-2}"
all_targets=(table_loader codec message_file text_file text_file_optimized optim_data font_file
             palette bmp sheet_transfer)
if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=("${all_targets[@]}")
fi

scripts/install-packages.sh clang-14 libclang-rt-14-dev cmake ninja-build libstb-dev

build=build/fuzz
# -O1 keeps the runs fast and the reports readable; assert stays on (no NDEBUG).
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DGT_FUZZ=ON -DGT_GLYPHON=OFF -DGT_TESTS=OFF \
    -DGT_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j"$(nproc)"

mkdir -p "$build/logs" "$build/artifacts"
scratch="$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")" gt_fuzz.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT

run_target() {
    local target="$1"
    mkdir -p "$build/corpus/$target" "$scratch/$target"
    if TMPDIR="$scratch/$target" "$build/fuzz/fuzz_$target" "$build/corpus/$target" \
        "fuzz/corpus/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
        >"$build/logs/$target.log" 2>&1; then
        echo ok >"$build/logs/$target.status"
    else
        echo failed >"$build/logs/$target.status"
    fi
}

echo "== fuzzing ${#targets[@]} targets for ${seconds} s each, ${jobs} at a time"
running=0
for target in "${targets[@]}"; do
    rm -f "$build/logs/$target.status"
    run_target "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

failed=0
for target in "${targets[@]}"; do
    log="$build/logs/$target.log"
    status="$(cat "$build/logs/$target.status" 2>/dev/null || echo failed)"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    cov="$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)"
    printf '%-20s %-6s %10s runs  %s\n' "$target" "$status" "${runs:-?}" "${cov:-}"
    if [ "$status" != ok ]; then
        failed=1
        tail -n 40 "$log"
    fi
done
exit "$failed"
