#!/usr/bin/env bash
# Lists a folder of 100,000 entries with attributes, type names and icon indexes, against `ls -l`.
set -euo pipefail
source "$(dirname "$0")/shell/common.sh"
make_big_folder "$scratch/big"
run_ours() { "$bench_bin" enumerate "$scratch/big" > "$scratch/ours.txt"; }
run_peer() { ls -l "$scratch/big" >/dev/null; }
check_ours() { grep -q '^100000 items' "$scratch/ours.txt"; }
bench_rounds enumerate-100k 1.5
