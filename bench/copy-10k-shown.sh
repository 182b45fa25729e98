#!/usr/bin/env bash
# Copies 10,000 files of 100 KiB with our engine and its progress window (offscreen), as a copy
# between two panels runs, against `cp -r`, both from a warm cache.
set -euo pipefail
source "$(dirname "$0")/shell/common.sh"
/usr/bin/python3 - "$scratch/tree" <<'PY'
import os, sys
root = sys.argv[1]
block = os.urandom(100 << 10)
for i in range(10000):
    folder = os.path.join(root, "dir%02d" % (i // 1000))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%05d.dat" % i), "wb") as f:
        f.write(block[i % 97:] + block[:i % 97])
PY
cp -r "$scratch/tree" "$scratch/warm" && rm -rf "$scratch/warm"
prepare() { rm -rf "$scratch/ours" "$scratch/peer"; mkdir -p "$scratch/$1"; sync; }
run_ours() { QT_QPA_PLATFORM=offscreen "$bench_bin" copy-shown "$scratch/tree" "$scratch/ours"; }
run_peer() { cp -r "$scratch/tree" "$scratch/peer/"; }
check_ours() { diff -r "$scratch/tree" "$scratch/ours/tree" >/dev/null; }
bench_rounds copy-10k-shown 1.25 "${DUOPANE_BENCH_ROUNDS:-5}"
