#!/usr/bin/env bash
# Finding the files that hold a literal string in 1 GiB of text (10,000 files of 105 KiB in 100
# folders, the string in one file of a hundred) until the last result is listed, against
# `grep -rlF`. Both read from the page cache once the first round has read the tree.
set -euo pipefail
source "$(dirname "$0")/find/common.sh"
needle="quixotic-zebra-42"

/usr/bin/python3 - "$tree" "$needle" <<'PY'
import os, random, sys
root, needle = sys.argv[1], sys.argv[2].encode()
rng = random.Random(26)
words = [bytes(rng.choice(b"etaoinshrdlucmfwypvbgkqjxz") for _ in range(rng.randint(2, 9))) for _ in range(4000)]
lines = []
while sum(len(l) for l in lines) < 2 << 20:
    lines.append(b" ".join(rng.choice(words) for _ in range(rng.randint(4, 14))) + b"\n")
base = b"".join(lines)
size = (1 << 30) // 10000
for i in range(10000):
    folder = os.path.join(root, "d%02d" % (i // 100))
    if i % 100 == 0:
        os.makedirs(folder)
    at = rng.randrange(len(base) - size)
    data = bytearray(base[at:at + size])
    if i % 100 == 7:
        spot = rng.randrange(size - len(needle))
        data[spot:spot + len(needle)] = needle
    with open(os.path.join(folder, "t%05d.txt" % i), "wb") as f:
        f.write(data)
PY

[ "$(grep -rlF "$needle" "$tree" | wc -l)" = 100 ] || { echo "the tree does not hold the string 100 times" >&2; exit 1; }
run_ours() { "$bench_bin" text "$needle" "$tree" > "$scratch/ours.txt"; }
run_peer() { grep -rlF "$needle" "$tree" > /dev/null; }
check_ours() { [ "$(cat "$scratch/ours.txt")" = 100 ]; }
bench_rounds find-text-1g 0.8
