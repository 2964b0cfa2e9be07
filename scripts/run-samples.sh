#!/usr/bin/env bash
# Builds the tools, then on a copy of the sample game (samples/game): extracts its text with
# optimize data, deletes the message files, builds them back from the text and compares each
# rebuilt file byte for byte with the original. Exits non-zero on any difference.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh release
scrivox="$PWD/build/release/scrivox/scrivox"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
cp samples/game/*.tbl samples/game/*.msg "$work/game/"

echo "== extract: scrivox -e game game/game.tbl game.txt game.opt (in $work)"
(cd "$work" && "$scrivox" -e game game/game.tbl game.txt game.opt)

echo "== delete the message files, then build them back"
rm "$work"/game/*.msg
(cd "$work" && "$scrivox" -b game game/game.tbl game.txt game.opt)

echo "== compare with samples/game"
status=0
for original in samples/game/*.msg; do
    name="$(basename "$original")"
    if cmp -s "$original" "$work/game/$name"; then
        echo "identical: $name ($(wc -c < "$original") bytes)"
    else
        echo "DIFFERENT: $name"
        status=1
    fi
done
if [ "$status" -eq 0 ]; then
    echo "All message files were rebuilt byte for byte."
fi
exit "$status"
