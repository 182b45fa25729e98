#!/usr/bin/env bash
# Extracting a 1 GiB tar.xz through Tar32's command, against tar -xJf on the same archive.
set -euo pipefail
. "$(dirname "$0")/7z-lib.sh"
make_gigabyte_tree "$scratch/tree"
# A fast preset: the archive is made once, and xz unpacks every preset at much the same speed.
( cd "$scratch/tree" && tar -cf - . | xz -2 -T2 > "$scratch/big.tar.xz" )
prepare() { rm -rf "$scratch/ours" "$scratch/peer"; mkdir -p "$scratch/$1"; }
run_ours() { "$arcbench" extract "$scratch/big.tar.xz" "$scratch/ours" Tar32.dll Tar " xvfo" >/dev/null; }
run_peer() { tar -xJf "$scratch/big.tar.xz" -C "$scratch/peer"; }
check_ours() { diff -r "$scratch/tree" "$scratch/ours" >/dev/null; }
bench_rounds tarxz-extract-1g 1.1
