# Shared by the shell benchmarks: the bench program, a scratch folder on the disk, and the rounds.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/rounds.sh"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
bench_bin="$build/bin/shell-bench"
[ -x "$bench_bin" ] || cmake --build "$build" --target shell-bench >/dev/null
# On the disk, not in a tmpfs: the copies are what we measure.
scratch="$(mktemp -d "${DUOPANE_BENCH_DIR:-/var/tmp}/shell-bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# A tree of 10,000 files in 100 folders, 1 GiB in all (sizes from 4 KiB to about 200 KiB).
make_tree() {
  /usr/bin/python3 - "$1" <<'PY'
import os, random, sys
random.seed(11)
root = sys.argv[1]
sizes = [random.randint(4096, 210000) for _ in range(10000)]
scale = (1 << 30) / sum(sizes)
sizes = [int(s * scale) for s in sizes]
block = os.urandom(1 << 20)
for i, size in enumerate(sizes):
    folder = os.path.join(root, "dir%03d" % (i // 100))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "file%05d.dat" % i), "wb") as f:
        offset = (i * 4093) % (len(block) - 1)
        while size > 0:
            chunk = block[offset:offset + size]
            f.write(chunk)
            size -= len(chunk)
            offset = 0
PY
}

# A folder of 100,000 entries: every fiftieth a folder, the rest empty files of ten kinds.
make_big_folder() {
  /usr/bin/python3 - "$1" <<'PY'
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
}
