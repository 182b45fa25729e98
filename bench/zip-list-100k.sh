#!/usr/bin/env bash
# Listing a ZIP of 100,000 members through UnZip32's calls, against bsdtar -tf.
set -euo pipefail
. "$(dirname "$0")/zip-lib.sh"
mkdir -p "$scratch/tree"
( cd "$scratch/tree" && for d in $(seq 1 100); do mkdir "d$d"; (cd "d$d" && seq 1 1000 | sed 's/^/member/' | xargs touch); done )
( cd "$scratch/tree" && zip -q -r -0 "$scratch/many.zip" . )
run_ours() { "$arcbench" list "$scratch/many.zip" > "$scratch/ours.txt"; }
run_peer() { bsdtar -tf "$scratch/many.zip" >/dev/null; }
check_ours() { grep -qx '100100 members' "$scratch/ours.txt"; }
bench_rounds zip-list-100k 1.5
