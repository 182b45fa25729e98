#!/usr/bin/env bash
# Downloads a 1 GiB file from a loopback FTP server: our engine against curl, best of three.
set -euo pipefail
source "$(dirname "$0")/ftp/common.sh"
start_server
head -c 1073741824 /dev/urandom > "$scratch/root/big.bin"
mkdir -p "$scratch/ours" "$scratch/peer"
best_ours=""; best_peer=""
for _ in 1 2 3; do
  rm -f "$scratch/ours/big.bin" "$scratch/peer/big.bin"
  t0=$(now); "$bench_bin" download "$port" tester secret big.bin "$scratch/ours"; t1=$(now)
  curl -s -o "$scratch/peer/big.bin" "ftp://tester:secret@127.0.0.1:$port/big.bin"; t2=$(now)
  cmp -s "$scratch/root/big.bin" "$scratch/ours/big.bin" || { echo "our download differs" >&2; exit 1; }
  ours=$(elapsed "$t0" "$t1"); peer=$(elapsed "$t1" "$t2")
  [ -z "$best_ours" ] || (( $(echo "$ours < $best_ours" | bc -l) )) && best_ours=$ours
  [ -z "$best_peer" ] || (( $(echo "$peer < $best_peer" | bc -l) )) && best_peer=$peer
done
report ftp-download-1g "$best_ours" "$best_peer" 1.1
