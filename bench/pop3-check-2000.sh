#!/usr/bin/env bash
# Checking a mailbox of 2,000 messages with TOP 20 through the checking window, against curl
# fetching the same TOP responses in one POP3 session, both from Dovecot on loopback.
set -euo pipefail
source "$(dirname "$0")/lib/rounds.sh"
source "$(dirname "$0")/lib/dovecot.sh"
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
check="$build/bin/pop3check"
[ -x "$check" ] || { echo "pop3check not built in $build" >&2; exit 1; }
count=2000
lines=20

work="$(mktemp -d /tmp/pop3bench.XXXXXX)"
chmod 755 "$work"
cleanup() {
  dovecot_stop
  rm -rf "$work"
}
trap cleanup EXIT

dovecot_mailbox "$work" "$count"
dovecot_start "$work"

# Dovecot builds its index on the first session; both runs below find it built.
"$check" 127.0.0.1 "$port" joe benchpass "$lines" >/dev/null

config="$work/curl.conf"
for n in $(seq "$count"); do
  [ "$n" -gt 1 ] && echo next
  printf 'url = "pop3://127.0.0.1:%s/"\nuser = "joe:benchpass"\nrequest = "TOP %s %s"\noutput = "/dev/null"\n' \
    "$port" "$n" "$lines"
done > "$config"

# The checking window times its own check; curl is timed by the clock.
run_ours() {
  result=$("$check" 127.0.0.1 "$port" joe benchpass "$lines")
  took=${result% *}
}
check_ours() { [ "${result#* }" -eq "$count" ]; }
run_peer() { curl -s -K "$config"; }
bench_rounds pop3-check-2000 1.0
