#!/usr/bin/env bash
# Runs the FTP integration tests (real server, both data-connection modes, the throttled cancel),
# the scripted transfer orders and the stalled-server tests (Cancel, quit) many times in a row while two CPU-bound processes load the
# machine, stopping at the first failure. Not part of CI: it takes an hour or more.
#
#   tests/ftp/stress.sh [runs] [build dir]        (defaults: 200, build)
#
# The five-gigabyte sparse download (FtpServerLarge) spends a minute a run in the file system,
# not in the protocol; STRESS_LARGE=1 includes it.
set -euo pipefail
runs="${1:-200}"
top="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${2:-$top/build}" && pwd)"

# The binaries and their libraries are copied, so rebuilding while this runs does not change
# what is tested (the library path comes before the binaries' run path).
work="$(mktemp -d)"
cp "$build/bin/ftp_server_tests" "$build/bin/ftp_engine_tests" "$build/bin/ftp_wait_tests" "$work/"
mkdir "$work/lib"
cp -a "$build"/lib/duopane/*.so* "$work/lib/"
export LD_LIBRARY_PATH="$work/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
log="$work/run.log"

burners=()
stop_burners() {
    for pid in "${burners[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap stop_burners EXIT
for _ in 1 2; do
    sh -c 'while :; do :; done' &
    burners+=("$!")
done

server_filter='-FtpServerLarge.*'
[[ "${STRESS_LARGE:-0}" == 1 ]] && server_filter='*'
export QT_QPA_PLATFORM=offscreen

start=$(date +%s)
for ((run = 1; run <= runs; ++run)); do
    if ! "$work/ftp_server_tests" --gtest_filter="$server_filter" >"$log" 2>&1 \
        || ! "$work/ftp_engine_tests" --gtest_filter='FtpScripted*:Modes/FtpScriptedTransfer.*' >>"$log" 2>&1 \
        || ! "$work/ftp_wait_tests" --gtest_filter='-*FiveHundred*' >>"$log" 2>&1; then
        echo "FAILED on run $run of $runs after $(( $(date +%s) - start )) s; log: $log"
        grep -E "Failure|FAILED" "$log" | head -20
        exit 1
    fi
    (( run % 10 == 0 )) && echo "$run runs passed ($(( $(date +%s) - start )) s)"
done
echo "PASSED: $runs runs in a row, $(( $(date +%s) - start )) s, two CPU-bound processes beside them"
rm -rf "$work"
