#!/usr/bin/env bash
# Comparing two trees of 200,000 files each (half identical, a quarter newer on the left, a quarter
# found on one side only) in the comparator window until its lists are filled, against find
# walking both trees and against rsync itemizing the differences in a dry run.
set -euo pipefail
source "$(dirname "$0")/lib/rounds.sh"
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
bench_bin="$build/bin/compare-bench"
[ -x "$bench_bin" ] || cmake --build "$build" --target compare-bench >/dev/null
scratch="$(mktemp -d "${DUOPANE_BENCH_DIR:-/var/tmp}/compare-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

maker="$build/bin/make-compare-trees"
[ -x "$maker" ] || cmake --build "$build" --target make-compare-trees >/dev/null
"$maker" "$scratch/left" "$scratch/right" 200000

# The result must be right before it is timed: missing 50,000 each way, 50,000 newer on the left,
# 100,000 identical.
counts="$("$bench_bin" "$scratch/left" "$scratch/right")"
[ "$counts" = "50000 50000 50000 0 100000 100000" ] || { echo "comparator listed: $counts" >&2; exit 1; }
run_ours() { "$bench_bin" "$scratch/left" "$scratch/right" >/dev/null; }
run_peer() { find "$scratch/left" "$scratch/right" -printf '%P %T@\n' >/dev/null; }
bench_rounds compare-200k 1.5
run_peer() { rsync -rn --itemize-changes "$scratch/left/" "$scratch/right/" >/dev/null; }
bench_rounds compare-200k-rsync 1.0
