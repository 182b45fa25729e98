# A slow file system for the benches: tests/support/slowfs (build/bin/slowfs) shows a folder through
# FUSE and answers every stat and listing after a delay, as a share on a distant server does. The
# kernel keeps what a stat brought for a second, as NFS and sshfs keep attributes, so that each
# stat of a name is one request (a lookup), as it is on those.
#
#   source "$(dirname "$0")/lib/slowfs.sh"
#   slowfs_usable "$build" || { echo "skipped: $slowfs_missing" >&2; exit 0; }
#   slowfs_mount SOURCE MOUNTPOINT DELAY_MS LOG   # unmounted when the script ends
#   slowfs_looks LOG PATH                           # how many stats of entries below /PATH it answered

slowfs_missing=""
slowfs_mounts=()

# Whether FUSE can be used here; slowfs_missing says why not.
slowfs_usable() { # build
  slowfs_bin="$1/bin/slowfs"
  [ -x "$slowfs_bin" ] || cmake --build "$1" --target slowfs > /dev/null 2>&1 || true
  if [ ! -x "$slowfs_bin" ]; then slowfs_missing="slowfs was not built (Debian package libfuse3-dev)"
  elif ! [ -c /dev/fuse ] || ! : 2> /dev/null < /dev/fuse; then slowfs_missing="FUSE is not available here (/dev/fuse)"
  elif ! command -v fusermount3 > /dev/null; then slowfs_missing="fusermount3 is not installed (Debian package fuse3)"
  fi
  [ -z "$slowfs_missing" ]
}

slowfs_mounted() { awk -v at="$(realpath "$1")" '$5 == at && / - fuse\.slowfs / { found = 1 } END { exit !found }' /proc/self/mountinfo; }

slowfs_mount() { # source mountpoint delay-ms log
  mkdir -p "$2"
  "$slowfs_bin" "$1" "$2" --delay-ms="$3" --log="$4" --attr-ms=1000 -f 2> /dev/null &
  slowfs_mounts+=("$2")
  for _ in $(seq 200); do slowfs_mounted "$2" && return 0; sleep 0.1; done
  echo "slowfs could not mount $2 (no right to mount here?)" >&2
  return 1
}

# Every mount made goes when the script ends, whatever way it ends; a lazy unmount, so that a
# program still waiting on it does not keep it.
slowfs_unmount_all() {
  local mount
  for mount in "${slowfs_mounts[@]}"; do fusermount3 -u -z "$mount" 2> /dev/null || true; done
  slowfs_mounts=()
}

slowfs_looks() { # log path
  grep -c "^getattr /$2/" "$1" || true
}
