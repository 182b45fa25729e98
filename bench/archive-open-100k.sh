#!/usr/bin/env bash
# The archive browser opening a ZIP of 100,000 members in 1,000 folders until the root's rows
# show, against bsdtar -tf of the same archive.
set -euo pipefail
. "$(dirname "$0")/zip-lib.sh"
bench_bin="$build/bin/archive-bench"
[ -x "$bench_bin" ] || cmake --build "$build" --target archive-bench >/dev/null
mkdir -p "$scratch/tree" "$scratch/temp"
( cd "$scratch/tree" && for d in $(seq -w 1 1000); do mkdir "folder$d"; (cd "folder$d" && seq 1 100 | sed 's/$/.txt/;s/^/member/' | xargs touch); done )
( cd "$scratch/tree" && zip -q -r -D -0 "$scratch/many.zip" . )
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/c" XDG_DATA_HOME="$scratch/home/d" \
       XDG_CACHE_HOME="$scratch/home/k" DUOPANE_HIVE_DIR="$scratch/home/h" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
# The bench program times its own work, from OpenArchive to the root's rows shown.
run_ours() { took=$("$bench_bin" "$scratch/many.zip" "$scratch/temp" 2>/dev/null | tail -1); }
run_peer() { bsdtar -tf "$scratch/many.zip" >/dev/null; }
check_ours() { [ -n "$took" ]; }
bench_rounds archive-open-100k 1.2
