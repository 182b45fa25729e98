#!/usr/bin/env bash
# Checking a mailbox of 2,000 messages with TOP 20 over TLS (the SSL port) through the checking
# window, against curl --ssl-reqd fetching the same TOP responses, both from Dovecot on loopback
# with a certificate of a private authority made here, which both sides are told to trust.
set -euo pipefail
source "$(dirname "$0")/lib/rounds.sh"
source "$(dirname "$0")/lib/dovecot.sh"
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${DUOPANE_BUILD:-$top/build}"
check="$build/bin/pop3check"
[ -x "$check" ] || { echo "pop3check not built in $build" >&2; exit 1; }
count=2000
lines=20

work="$(mktemp -d /tmp/pop3sbench.XXXXXX)"
chmod 755 "$work"
cleanup() {
  dovecot_stop
  rm -rf "$work"
}
trap cleanup EXIT

ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2)
openssl req -x509 "${ec[@]}" -keyout "$work/ca.key" -out "$work/ca.pem" -subj "/CN=Bench Authority" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign 2>/dev/null
openssl req -x509 "${ec[@]}" -keyout "$work/server.key" -out "$work/server.pem" -CA "$work/ca.pem" \
  -CAkey "$work/ca.key" -subj "/CN=localhost" -addext subjectAltName=DNS:localhost 2>/dev/null

dovecot_mailbox "$work" "$count"
dovecot_start "$work" "$work/server.pem" "$work/server.key"

ours=(localhost "$tls_port" joe benchpass "$lines" ssl "$work/ca.pem")
# Dovecot builds its index on the first session; both runs below find it built.
"$check" "${ours[@]}" >/dev/null

config="$work/curl.conf"
for n in $(seq "$count"); do
  [ "$n" -gt 1 ] && echo next
  printf 'url = "pop3s://localhost:%s/"\nuser = "joe:benchpass"\nrequest = "TOP %s %s"\noutput = "/dev/null"\n' \
    "$tls_port" "$n" "$lines"
  printf 'ssl-reqd\ncacert = "%s"\n' "$work/ca.pem"
done > "$config"

run_ours() {
  result=$("$check" "${ours[@]}")
  took=${result% *}
}
check_ours() { [ "${result#* }" -eq "$count" ]; }
run_peer() { curl -s -K "$config"; }
bench_rounds pop3s-check-2000 1.2
