#!/usr/bin/env bash
# Copies a tree of 10,000 files and 1 GiB with our engine against `cp -a`, both from a warm cache.
set -euo pipefail
source "$(dirname "$0")/shell/common.sh"
make_tree "$scratch/tree"
cp -a "$scratch/tree" "$scratch/warm" && rm -rf "$scratch/warm"
# Each copy starts with nothing dirty and is timed until its last write returns, as a user waits
# for it. Its own write-back is the same 1 GiB for both sides; timing it takes a `sync`, which
# also writes back whatever else the machine has dirty, and that made the figure wander.
prepare() { rm -rf "$scratch/ours" "$scratch/peer"; mkdir -p "$scratch/$1"; sync; }
run_ours() { "$bench_bin" copy "$scratch/tree" "$scratch/ours"; }
run_peer() { cp -a "$scratch/tree" "$scratch/peer/"; }
check_ours() { diff -r "$scratch/tree" "$scratch/ours/tree" >/dev/null; }
bench_rounds copy-tree 1.25
