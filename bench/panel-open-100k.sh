#!/usr/bin/env bash
# A panel opening a folder of 100,000 entries until its first rows and the object count show,
# against `ls -l` of that folder.
set -euo pipefail
source "$(dirname "$0")/shell/common.sh"
panel_bin="$build/bin/panel-bench"
[ -x "$panel_bin" ] || cmake --build "$build" --target panel-bench >/dev/null
make_big_folder "$scratch/big"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/c" XDG_DATA_HOME="$scratch/home/d" \
       XDG_CACHE_HOME="$scratch/home/k" DUOPANE_HIVE_DIR="$scratch/home/h" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
# The panel program times its own navigation, from NavigateTV to the rows and the count shown.
run_ours() { took=$("$panel_bin" "$scratch/big" 2>/dev/null | tail -1); }
run_peer() { ls -l "$scratch/big" >/dev/null; }
check_ours() { [ -n "$took" ]; }
bench_rounds panel-open-100k 3.0
