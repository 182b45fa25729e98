#!/usr/bin/env bash
# startup: time from exec to the main window shown, Duopane against the smallest Qt window program.
set -euo pipefail
source "$(dirname "$0")/lib/rounds.sh"
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
home="$(mktemp -d /tmp/duopane-bench-XXXXXX)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/c" XDG_DATA_HOME="$home/d" XDG_CACHE_HOME="$home/k" \
  XDG_RUNTIME_DIR="$home" DUOPANE_HIVE_DIR="$home/h" QT_QPA_PLATFORM=offscreen DUOPANE_STARTUP_PROBE=1
# A Duopane running in the desktop's session would take every start over.
unset DBUS_SESSION_BUS_ADDRESS
shown() { python3 "$top/bench/lib/shown.py" "$@"; }

# The first start is a first run with its question; the ordinary starts after it are timed.
"$build/bin/duopane" >/dev/null 2>&1 &
first=$!
sleep 3
kill -TERM "$first"
wait "$first" || true
shown --clean "$build/bin/duopane" >/dev/null  # the page cache is warm for both
shown "$build/bin/startup-peer" >/dev/null
run_ours() { took=$(shown --clean "$build/bin/duopane"); } # Duopane shuts down cleanly on SIGTERM
run_peer() { took=$(shown "$build/bin/startup-peer"); }
bench_rounds startup 3.0 15
