# Shared by the FTP benchmarks: a pyftpdlib server on loopback with a scratch root, and the rounds.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/rounds.sh"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
bench_bin="$build/bin/ftp-bench"
[ -x "$bench_bin" ] || cmake --build "$build" --target ftp-bench >/dev/null
# Files live in memory (tmpfs) when there is room: writes to disk are written back whenever the
# kernel sees fit, and another program's disk traffic made the same transfer take 1 s or 6 s.
scratch_base="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ] && (( $(df -Pk /dev/shm | awk 'NR == 2 { print $4 }') > 3 * 1024 * 1024 )); then
  scratch_base=/dev/shm
fi
scratch="$(mktemp -d "$scratch_base/ftp-bench.XXXXXX")"
server_pid=""
cleanup() {
  # The killed server's status must not stop the clean-up (set -e holds in traps too).
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

start_server() {
  mkdir -p "$scratch/root"
  /usr/bin/python3 "$top/tests/ftp/ftp_server.py" --root "$scratch/root" > "$scratch/server.out" 2>"$scratch/server.err" &
  server_pid=$!
  for _ in $(seq 100); do
    # The server makes its output file only when it starts.
    port="$(sed -n 's/^PORT //p' "$scratch/server.out" 2>/dev/null || true)"
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "the FTP server did not start" >&2
  exit 1
}
