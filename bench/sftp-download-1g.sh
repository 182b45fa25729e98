#!/usr/bin/env bash
# Downloads a 1 GiB file from a loopback OpenSSH server: our SFTP session against OpenSSH's sftp.
set -euo pipefail
source "$(dirname "$0")/sftp/common.sh"
start_server
head -c 1073741824 /dev/urandom > "$scratch/root/big.bin"
mkdir -p "$scratch/ours" "$scratch/peer"
prepare() { rm -f "$scratch/ours/big.bin" "$scratch/peer/big.bin"; sync; }
run_ours() { "$bench_bin" download "$port" "$user" "$scratch/ssh/id_ed25519" "$scratch/root" big.bin "$scratch/ours"; }
run_peer() { sftp_peer "get $scratch/root/big.bin $scratch/peer/big.bin"; }
check_ours() { cmp -s "$scratch/root/big.bin" "$scratch/ours/big.bin"; }
bench_rounds sftp-download-1g 1.1
