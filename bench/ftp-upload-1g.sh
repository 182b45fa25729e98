#!/usr/bin/env bash
# Uploads a 1 GiB file to a loopback FTP server: our engine against curl, best of three.
set -euo pipefail
source "$(dirname "$0")/ftp/common.sh"
start_server
mkdir -p "$scratch/local"
head -c 1073741824 /dev/urandom > "$scratch/local/up.bin"
best_ours=""; best_peer=""
for _ in 1 2 3; do
  rm -f "$scratch/root/up.bin" "$scratch/root/peer.bin"
  t0=$(now); "$bench_bin" upload "$port" tester secret "$scratch/local/up.bin"; t1=$(now)
  curl -s -T "$scratch/local/up.bin" "ftp://tester:secret@127.0.0.1:$port/peer.bin"; t2=$(now)
  cmp -s "$scratch/local/up.bin" "$scratch/root/up.bin" || { echo "our upload differs" >&2; exit 1; }
  ours=$(elapsed "$t0" "$t1"); peer=$(elapsed "$t1" "$t2")
  [ -z "$best_ours" ] || (( $(echo "$ours < $best_ours" | bc -l) )) && best_ours=$ours
  [ -z "$best_peer" ] || (( $(echo "$peer < $best_peer" | bc -l) )) && best_peer=$peer
done
report ftp-upload-1g "$best_ours" "$best_peer" 1.1
