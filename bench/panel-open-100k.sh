#!/usr/bin/env bash
# panel-open-100k: a panel opening a folder of 100,000 entries until its first rows and the object
# count show, against `ls -l` of that folder. Rounds alternate; the medians are compared.
set -euo pipefail
source "$(dirname "$0")/shell/common.sh"
panel_bin="$build/bin/panel-bench"
[ -x "$panel_bin" ] || cmake --build "$build" --target panel-bench >/dev/null
/usr/bin/python3 - "$scratch/big" <<'PY'
import os, sys
root = sys.argv[1]
os.makedirs(root)
kinds = [".txt", ".png", ".pdf", ".c", ".html", ".zip", "", ".dat", ".mp3", ".odt"]
for i in range(100000):
    if i % 50 == 0:
        os.mkdir(os.path.join(root, "folder%06d" % i))
    else:
        open(os.path.join(root, "entry%06d%s" % (i, kinds[i % len(kinds)])), "wb").close()
PY
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/c" XDG_DATA_HOME="$scratch/home/d" \
       XDG_CACHE_HOME="$scratch/home/k" DUOPANE_HIVE_DIR="$scratch/home/h" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
/usr/bin/python3 - "$panel_bin" "$scratch/big" <<'PY'
import statistics, subprocess, sys, time
panel, folder = sys.argv[1], sys.argv[2]
subprocess.run(["ls", "-l", folder], stdout=subprocess.DEVNULL, check=True)   # warm the caches
ours, peer = [], []
for _ in range(5):
    out = subprocess.run([panel, folder], capture_output=True, text=True, check=True).stdout
    ours.append(float(out.strip().splitlines()[-1]))
    start = time.perf_counter()
    subprocess.run(["ls", "-l", folder], stdout=subprocess.DEVNULL, check=True)
    peer.append(time.perf_counter() - start)
o, p = statistics.median(ours), statistics.median(peer)
print(f"BENCH panel-open-100k ours={o:.3f} peer={p:.3f} ratio={o / p:.3f} target=3.0")
PY
