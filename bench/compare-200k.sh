#!/usr/bin/env bash
# Comparing two trees of 200,000 files each (half identical, a quarter newer on the left, a quarter
# found on one side only) in the comparator window until its lists are filled, against find
# walking both trees and against rsync itemizing the differences in a dry run. The sides take turns
# going first; each figure is the median of the rounds.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
bench_bin="$build/bin/compare-bench"
[ -x "$bench_bin" ] || cmake --build "$build" --target compare-bench >/dev/null
rounds="${DUOPANE_BENCH_ROUNDS:-3}"
scratch="$(mktemp -d "${DUOPANE_BENCH_DIR:-/var/tmp}/compare-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

/usr/bin/python3 - "$scratch/left" "$scratch/right" <<'PY'
import os, sys
left, right = sys.argv[1], sys.argv[2]
base = 1600000000
for i in range(200000):
    folder = "d%02d/e%d" % (i // 10000, (i // 1000) % 10)
    kind = i % 4
    if kind == 3:
        pairs = [(left, "L%06d.dat" % i, base), (right, "R%06d.dat" % i, base)]
    else:
        pairs = [(left, "f%06d.dat" % i, base + (100 if kind == 2 else 0)), (right, "f%06d.dat" % i, base)]
    for root, name, stamp in pairs:
        path = os.path.join(root, folder, name)
        try:
            fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
        except FileNotFoundError:
            os.makedirs(os.path.dirname(path))
            fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o644)
        os.close(fd)
        os.utime(path, (stamp, stamp))
PY

now() { date +%s.%N; }
seconds() { # command... : its wall time, output dropped
  local t0
  t0=$(now)
  "$@" >/dev/null
  echo "$(now) - $t0" | bc -l
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
report() { # name ours peer target
  printf 'BENCH %s ours=%.3f peer=%.3f ratio=%.3f target=%s\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)" "$4"
}

ours() { "$bench_bin" "$scratch/left" "$scratch/right"; }
walk() { find "$scratch/left" "$scratch/right" -printf '%P %T@\n'; }
itemize() { rsync -rn --itemize-changes "$scratch/left/" "$scratch/right/"; }

# The result must be right before it is timed: missing 50,000 each way, 50,000 newer on the left,
# 100,000 identical.
counts="$(ours)"
[ "$counts" = "50000 50000 50000 0 100000 100000" ] || { echo "comparator listed: $counts" >&2; exit 1; }
walk >/dev/null
itemize >/dev/null

ours_runs=(); find_runs=(); rsync_runs=()
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then
    ours_runs+=("$(seconds ours)"); find_runs+=("$(seconds walk)"); rsync_runs+=("$(seconds itemize)")
  else
    rsync_runs+=("$(seconds itemize)"); find_runs+=("$(seconds walk)"); ours_runs+=("$(seconds ours)")
  fi
done
ours_time="$(printf '%s\n' "${ours_runs[@]}" | median)"
report compare-200k "$ours_time" "$(printf '%s\n' "${find_runs[@]}" | median)" 1.5
report compare-200k-rsync "$ours_time" "$(printf '%s\n' "${rsync_runs[@]}" | median)" 1.0
