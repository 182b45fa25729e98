# Shared by the SFTP benchmarks: OpenSSH's sshd on loopback with its own configuration and host
# key, a key pair for the log-on and a known_hosts that holds the server, used by both sides. As
# root the server logs on a throwaway user (never root), otherwise the current user.
source "$(dirname "${BASH_SOURCE[0]}")/../lib/rounds.sh"
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
bench_bin="$build/bin/sftp-bench"
[ -x "$bench_bin" ] || cmake --build "$build" --target sftp-bench >/dev/null
# Files live in memory (tmpfs) when there is room, as in the FTP benchmarks.
scratch_base="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ] && (( $(df -Pk /dev/shm | awk 'NR == 2 { print $4 }') > 5 * 1024 * 1024 )); then
  scratch_base=/dev/shm
fi
scratch="$(mktemp -d "$scratch_base/sftp-bench.XXXXXX")"
chmod 711 "$scratch"
server_pid=""
made_user=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "$made_user" ]; then userdel -f "$made_user" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# The remote folder is the user's home, $scratch/root.
make_user() {
  mkdir -p "$scratch/root"
  if [ "$(id -u)" = 0 ]; then
    user="dpbench$$"
    useradd -M -d "$scratch/root" -s /bin/sh "$user"
    made_user="$user"
    usermod -p '*' "$user" # a new account is locked, and sshd refuses locked ones even for keys
    chown "$user" "$scratch/root"
    mkdir -p /run/sshd
  else
    user="$(id -un)"
  fi
}

start_server() {
  make_user
  mkdir -p "$scratch/ssh"
  ssh-keygen -q -t ed25519 -N '' -f "$scratch/host_ed25519"
  ssh-keygen -q -t ed25519 -N '' -f "$scratch/ssh/id_ed25519"
  cp "$scratch/ssh/id_ed25519.pub" "$scratch/authorized_keys"
  chmod 644 "$scratch/authorized_keys"
  port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  cat > "$scratch/sshd_config" <<CONFIG
Port $port
ListenAddress 127.0.0.1
HostKey $scratch/host_ed25519
PidFile $scratch/sshd.pid
AuthorizedKeysFile $scratch/authorized_keys
StrictModes no
UsePAM no
PermitRootLogin no
PasswordAuthentication no
KbdInteractiveAuthentication no
Subsystem sftp internal-sftp
CONFIG
  echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$scratch/host_ed25519.pub")" > "$scratch/ssh/known_hosts"
  "$(command -v sshd || echo /usr/sbin/sshd)" -D -e -f "$scratch/sshd_config" 2> "$scratch/sshd.log" &
  server_pid=$!
  for _ in $(seq 100); do
    grep -q "Server listening" "$scratch/sshd.log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "sshd did not start: $(cat "$scratch/sshd.log")" >&2
  exit 1
}

# OpenSSH's own client in batch mode, with the same key and known_hosts: sftp_peer COMMANDS.
sftp_peer() {
  sftp -q -b - -P "$port" -i "$scratch/ssh/id_ed25519" -o IdentitiesOnly=yes -o BatchMode=yes \
    -o UserKnownHostsFile="$scratch/ssh/known_hosts" -o StrictHostKeyChecking=yes -F /dev/null \
    "$user@127.0.0.1" <<< "$1" > /dev/null
}
