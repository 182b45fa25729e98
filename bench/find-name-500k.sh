#!/usr/bin/env bash
# Finding *.log by name in a tree of 500,000 files (5,000 folders, one file in ten a .log) until the
# last result is listed, against `find . -name '*.log'`. Ours walks with one thread per core.
set -euo pipefail
source "$(dirname "$0")/find/common.sh"

/usr/bin/python3 - "$tree" <<'PY'
import os, sys
root = sys.argv[1]
for i in range(500000):
    folder = os.path.join(root, "d%02d" % (i // 10000), "e%02d" % ((i // 100) % 100))
    if i % 100 == 0:
        os.makedirs(folder)
    name = "f%06d.%s" % (i, "log" if i % 10 == 3 else "dat")
    os.close(os.open(os.path.join(folder, name), os.O_WRONLY | os.O_CREAT, 0o644))
PY

run_ours() { "$bench_bin" names '*.log' "$tree" > "$scratch/ours.txt"; }
run_peer() { (cd "$tree" && find . -name '*.log') > /dev/null; }
check_ours() { [ "$(cat "$scratch/ours.txt")" = 50000 ]; }
bench_rounds find-name-500k 0.7
