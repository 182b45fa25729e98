#!/usr/bin/env bash
# Uploads a 1 GiB file to a loopback OpenSSH server: our SFTP session against OpenSSH's sftp.
set -euo pipefail
source "$(dirname "$0")/sftp/common.sh"
start_server
mkdir -p "$scratch/local"
head -c 1073741824 /dev/urandom > "$scratch/local/big.bin"
prepare() { rm -f "$scratch/root/big.bin"; sync; }
run_ours() { "$bench_bin" upload "$port" "$user" "$scratch/ssh/id_ed25519" "$scratch/root" "$scratch/local/big.bin"; }
run_peer() { sftp_peer "put $scratch/local/big.bin $scratch/root/big.bin"; }
check_ours() { cmp -s "$scratch/local/big.bin" "$scratch/root/big.bin"; }
bench_rounds sftp-upload-1g 1.1
