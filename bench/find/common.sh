# Shared by the find benchmarks: the bench program, a scratch folder on the disk, and the rounds.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/rounds.sh"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
bench_bin="$build/bin/find-bench"
[ -x "$bench_bin" ] || cmake --build "$build" --target find-bench >/dev/null
scratch="$(mktemp -d "${DUOPANE_BENCH_DIR:-/var/tmp}/find-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
