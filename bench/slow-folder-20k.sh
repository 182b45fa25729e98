#!/usr/bin/env bash
# A panel opening a folder of 20,000 files on a slow file system (slowfs: every stat and listing
# answered after 2 ms, as a distant server does) until every row and the object count show,
# against `ls -l` of the same folder through the same mount. Skipped where FUSE cannot be used.
set -euo pipefail
source "$(dirname "$0")/lib/rounds.sh"
source "$(dirname "$0")/lib/slowfs.sh"
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
if ! slowfs_usable "$build"; then
  echo "slow-folder-20k: skipped: $slowfs_missing" >&2
  exit 0
fi
scratch="$(mktemp -d "${DUOPANE_BENCH_DIR:-/var/tmp}/slow-folder.XXXXXX")"
trap 'slowfs_unmount_all; rm -rf "$scratch"' EXIT
panel_bin="$build/bin/panel-bench"
[ -x "$panel_bin" ] || cmake --build "$build" --target panel-bench >/dev/null
mkdir -p "$scratch/share/big"
(cd "$scratch/share/big" && seq -f 'f%.0f' 1 20000 | xargs touch)
slowfs_mount "$scratch/share" "$scratch/mnt" 2 "$scratch/asked.log"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/c" XDG_DATA_HOME="$scratch/home/d" \
       XDG_CACHE_HOME="$scratch/home/k" DUOPANE_HIVE_DIR="$scratch/home/h" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
prepare() { : > "$scratch/asked.log"; }
# The panel program times its own navigation, from NavigateTV to every row and the count shown.
run_ours() { took=$("$panel_bin" "$scratch/mnt/big" 20000 2>/dev/null | tail -1); }
run_peer() { ls -l "$scratch/mnt/big" >/dev/null; }
check_ours() {
  [ -n "$took" ] || return 1
  echo "slow-folder-20k: ours asked $(slowfs_looks "$scratch/asked.log" big) stats of the 20,000 entries" >&2
}
check_peer() { echo "slow-folder-20k: ls -l asked $(slowfs_looks "$scratch/asked.log" big)" >&2; }
bench_rounds slow-folder-20k 0.5
