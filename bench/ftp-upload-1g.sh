#!/usr/bin/env bash
# Uploads a 1 GiB file to a loopback FTP server: our engine against curl.
set -euo pipefail
source "$(dirname "$0")/ftp/common.sh"
start_server
mkdir -p "$scratch/local"
head -c 1073741824 /dev/urandom > "$scratch/local/up.bin"
prepare() { rm -f "$scratch/root/up.bin" "$scratch/root/peer.bin"; sync; }
run_ours() { "$bench_bin" upload "$port" tester secret "$scratch/local/up.bin"; }
run_peer() { curl -s -T "$scratch/local/up.bin" "ftp://tester:secret@127.0.0.1:$port/peer.bin"; }
check_ours() { cmp -s "$scratch/local/up.bin" "$scratch/root/up.bin"; }
bench_rounds ftp-upload-1g 1.1
