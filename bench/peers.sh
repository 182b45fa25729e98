#!/usr/bin/env bash
# Duopane against the dual-panel file managers users would pick instead (Double Commander Qt,
# Krusader), each timed to "ready" the same way (bench/peers/ready.py; docs/benchmarks.md):
#   peer-start-small          start, both panels on a folder of 20 files
#   peer-start-100k           start, one panel on a folder of 100,000 files
#   peer-archive-117k         Enter on a .tar.gz of 117,000 members until it is shown
#   peer-copy-10k             copy 10,000 files of 100 KiB into an empty panel
#   peer-copy-into-shown-10k  the same into a panel that shows 10,000 other files
#   peer-slow-folder-20k      start, one panel on 20,000 files behind a slow file system
# Name figures to run only those: bench/peers.sh start-small copy-10k
set -euo pipefail
source "$(dirname "$0")/peers/common.sh"

make_files() { # folder count [bytes]: count files named f1..fN of bytes each
  mkdir -p "$1"
  (cd "$1" && if [ "${3:-0}" -eq 0 ]; then seq -f 'f%.0f' 1 "$2" | xargs touch
    else head -c "$3" /dev/urandom > f1 && seq -f 'f%.0f' 2 "$2" | xargs -n 1000 sh -c 'for n; do cp f1 "$n"; done' sh; fi)
}
files_in() { find "$1" -type f | wc -l; }

# Start figures: the program started with its panels on the folders, until ready.
start_figure() { # name target left right
  local name=$1 target=$2
  start_left=$3 start_right=$4
  figure_run() { start_side "$1" "$start_left" "$start_right" ${2:+--shot "$2"}; took=$(field ready); }
  peer_rounds "$name" "$target"
  unset -f figure_run
}

figure_start_small() {
  make_files "$scratch/small" 20 100
  start_figure peer-start-small 0.5 "$scratch/small" "$scratch/small"
}

figure_start_100k() {
  make_files "$scratch/small" 20 100
  make_files "$scratch/many" 100000
  start_figure peer-start-100k 0.4 "$scratch/many" "$scratch/small"
}

figure_archive_117k() {
  mkdir -p "$scratch/tree" "$scratch/archive"
  (cd "$scratch/tree" && for d in $(seq -w 1 117); do mkdir "d$d" && (cd "d$d" && seq -f 'm%.0f.txt' 1 1000 | xargs touch); done)
  tar czf "$scratch/archive/big.tar.gz" -C "$scratch/tree" .
  make_files "$scratch/small" 20 100
  figure_start() { start_side "$1" "$scratch/archive" "$scratch/small"; }
  figure_run() { drive_side "$1" open ${2:+--shot "$2"}; took=$(field ready); }
  peer_rounds peer-archive-117k 0.4
  unset -f figure_start figure_run
}

# Copy figures: every file of the left panel copied (select all, the copy key, the question
# answered) into the right panel's folder, until all are there and the program is idle. They copy
# in memory (/dev/shm) where there is room: on a disk mounted with online discard, deleting the
# last round's copy slows the next round's writes for seconds, for every program alike, and the
# figures would measure that instead of the programs.
copy_folder() {
  local shm_kib
  shm_kib=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
  if [ "${shm_kib:-0}" -gt $((3 * 1024 * 1024)) ]; then
    copies=$(mktemp -d /dev/shm/duopane-peers-XXXXXX)
    trap 'rm -rf "$copies"; cleanup' EXIT
  else
    copies=$scratch
  fi
}
copy_figure() { # name target shown-count
  local name=$1 target=$2
  copy_shown=$3
  [ -n "${copies:-}" ] || copy_folder
  [ -d "$copies/src" ] || make_files "$copies/src" 10000 102400
  figure_start() {
    rm -rf "$copies/dst"
    if [ "$copy_shown" -gt 0 ]; then cp -r "$copies/shown" "$copies/dst"; else mkdir "$copies/dst"; fi
    sync
    start_side "$1" "$copies/src" "$copies/dst"
  }
  figure_run() {
    drive_side "$1" copy_all --until "test \$(find '$copies/dst' -type f | wc -l) -ge $((10000 + copy_shown))" ${2:+--shot "$2"}
    took=$(field ready)
  }
  figure_check() { [ "$(files_in "$copies/dst")" -eq $((10000 + copy_shown)) ] && cmp -s "$copies/src/f10000" "$copies/dst/f10000"; }
  peer_rounds "$name" "$target"
  unset -f figure_start figure_run figure_check
}

figure_copy_10k() { copy_figure peer-copy-10k 0.7 0; }

figure_copy_into_shown_10k() {
  [ -n "${copies:-}" ] || copy_folder
  [ -d "$copies/shown" ] || { make_files "$copies/shown" 10000 && (cd "$copies/shown" && for f in f*; do mv "$f" "s${f#f}"; done); }
  copy_figure peer-copy-into-shown-10k 0.8 10000
}

# The slow folder: one panel on 20,000 files that slowfs shows, answering every stat and listing
# after 2 ms as a distant server does, until every entry was looked at (the file system's log
# counts them) and the program is idle; when its main window mapped is told too. Three rounds: a
# peer takes a minute or more a run.
figure_slow_folder_20k() {
  if ! slowfs_usable "$build"; then
    echo "peer-slow-folder-20k: skipped: $slowfs_missing" >&2
    return 0
  fi
  mkdir -p "$scratch/share/big"
  (cd "$scratch/share/big" && seq -f 'f%.0f' 1 20000 | xargs touch)
  make_files "$scratch/small" 20 100
  slow_log="$scratch/asked.log"
  slowfs_mount "$scratch/share" "$scratch/slow" 2 "$slow_log"
  figure_start() { : > "$slow_log"; }
  figure_run() {
    start_side "$1" "$scratch/slow/big" "$scratch/small" --until "[ \$(grep -c '^getattr /big/' '$slow_log') -ge 20000 ]" ${2:+--shot "$2"}
    took=$(field ready)
    echo "peer-slow-folder-20k: $1 asked $(slowfs_looks "$slow_log" big) stats of the 20,000 entries;" \
         "its window mapped at $(field window) s" >&2
  }
  peer_rounds peer-slow-folder-20k 0.5 3
  unset -f figure_start figure_run
  stop_program
  slowfs_unmount_all
}

figures=("$@")
[ ${#figures[@]} -gt 0 ] || figures=(start-small start-100k archive-117k copy-10k copy-into-shown-10k slow-folder-20k)
for figure in "${figures[@]}"; do "figure_${figure//-/_}"; done
