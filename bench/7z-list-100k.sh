#!/usr/bin/env bash
# Listing a 7z of 100,000 members through 7-zip32's calls, against 7z l (p7zip) on the same archive.
set -euo pipefail
. "$(dirname "$0")/7z-lib.sh"
mkdir -p "$scratch/tree"
( cd "$scratch/tree" && for d in $(seq 1 100); do mkdir "d$d"; (cd "d$d" && seq 1 1000 | sed 's/^/member/' | xargs touch); done )
( cd "$scratch/tree" && 7z a -bd -mx1 "$scratch/many.7z" . >/dev/null )
run_ours() { "$arcbench" list "$scratch/many.7z" 7-zip32.dll SevenZip > "$scratch/ours.txt"; }
run_peer() { 7z l "$scratch/many.7z" >/dev/null; }
check_ours() { grep -qx '100100 members' "$scratch/ours.txt"; }
bench_rounds 7z-list-100k 1.1
