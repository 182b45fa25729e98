#!/usr/bin/env bash
# Deletes a tree of 10,000 files and 1 GiB for good with our engine against `rm -rf`, each run on
# a fresh copy of the same tree whose data is on the disk.
set -euo pipefail
source "$(dirname "$0")/shell/common.sh"
make_tree "$scratch/tree"
prepare() { cp -a "$scratch/tree" "$scratch/$1"; sync; }
run_ours() { "$bench_bin" delete "$scratch/ours"; }
run_peer() { rm -rf "$scratch/peer"; }
check_ours() { [ ! -e "$scratch/ours" ]; }
bench_rounds delete-tree 1.5
