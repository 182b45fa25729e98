#!/usr/bin/env bash
# Extracting a 1 GiB ZIP through UnZip32's command, against bsdtar -xf.
set -euo pipefail
. "$(dirname "$0")/zip-lib.sh"
make_gigabyte_tree "$scratch/tree"
( cd "$scratch/tree" && zip -q -r -6 "$scratch/big.zip" . )
prepare() { rm -rf "$scratch/ours" "$scratch/peer"; mkdir -p "$scratch/$1"; }
run_ours() { "$arcbench" extract "$scratch/big.zip" "$scratch/ours" >/dev/null; }
run_peer() { bsdtar -xf "$scratch/big.zip" -C "$scratch/peer"; }
check_ours() { diff -r "$scratch/tree" "$scratch/ours" >/dev/null; }
bench_rounds zip-extract-1g 1.2
