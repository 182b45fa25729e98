#!/usr/bin/env bash
# Creating a ZIP of a 1 GiB tree at level 6 through InfoZip32, against zip -r -6 -q.
set -euo pipefail
. "$(dirname "$0")/zip-lib.sh"
make_gigabyte_tree "$scratch/tree"
prepare() { rm -f "$scratch/ours.zip" "$scratch/peer.zip"; }
run_ours() { "$arcbench" create "$scratch/ours.zip" "$scratch/tree/" >/dev/null; }
run_peer() { (cd "$scratch/tree" && zip -r -6 -q "$scratch/peer.zip" .); }
check_ours() { unzip -tq "$scratch/ours.zip" >/dev/null; }
bench_rounds zip-create-1g 1.2
