#!/usr/bin/env bash
# Extracting a 1 GiB 7z (LZMA2) through 7-zip32's command, against 7z x (p7zip) on the same archive.
set -euo pipefail
. "$(dirname "$0")/7z-lib.sh"
make_gigabyte_tree "$scratch/tree"
( cd "$scratch/tree" && 7z a -bd -mx5 -mmt=2 "$scratch/big.7z" . >/dev/null )
prepare() { rm -rf "$scratch/ours" "$scratch/peer"; mkdir -p "$scratch/$1"; }
run_ours() { "$arcbench" extract "$scratch/big.7z" "$scratch/ours" 7-zip32.dll SevenZip " -x -y" >/dev/null; }
run_peer() { 7z x -bd -y -o"$scratch/peer" "$scratch/big.7z" >/dev/null; }
check_ours() { diff -r "$scratch/tree" "$scratch/ours" >/dev/null; }
bench_rounds 7z-extract-1g 1.1
