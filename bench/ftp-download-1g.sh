#!/usr/bin/env bash
# Downloads a 1 GiB file from a loopback FTP server: our engine against curl.
set -euo pipefail
source "$(dirname "$0")/ftp/common.sh"
start_server
head -c 1073741824 /dev/urandom > "$scratch/root/big.bin"
mkdir -p "$scratch/ours" "$scratch/peer"
prepare() { rm -f "$scratch/ours/big.bin" "$scratch/peer/big.bin"; sync; }
run_ours() { "$bench_bin" download "$port" tester secret big.bin "$scratch/ours"; }
run_peer() { curl -s -o "$scratch/peer/big.bin" "ftp://tester:secret@127.0.0.1:$port/big.bin"; }
check_ours() { cmp -s "$scratch/root/big.bin" "$scratch/ours/big.bin"; }
bench_rounds ftp-download-1g 1.1
