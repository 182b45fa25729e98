# Dovecot on loopback for the POP3 benches, with a mailbox of generated messages; sourced.
#
#   source "$(dirname "$0")/lib/dovecot.sh"
#   dovecot_mailbox "$work" 2000          # joe's Maildir with 2,000 messages of 60 lines
#   dovecot_start "$work" [CERT KEY]      # sets port (and tls_port with a certificate); waits for it
#   dovecot_stop                          # for the script's EXIT trap
#
# With a certificate every login needs TLS: STLS on port, SSL on tls_port.

dovecot_mailbox() { # work count
  local maildir="$1/mail/joe/Maildir"
  mkdir -p "$maildir"/{cur,new,tmp} "$1/run"
  python3 - "$maildir/cur" "$2" <<'PY'
import sys
folder, count = sys.argv[1], int(sys.argv[2])
for n in range(1, count + 1):
    body = "".join(f"Line {i} of message {n}: the quick brown fox jumps over the lazy dog.\r\n" for i in range(1, 61))
    text = (f"Return-Path: <sender{n}@example.org>\r\n"
            f"Received: from mx{n % 7}.example.org by pop.example.com; Tue, 5 Mar 2002 21:10:05 +0900\r\n"
            f"From: \"Sender {n}\" <sender{n}@example.org>\r\nTo: joe@example.com\r\n"
            f"Subject: =?UTF-8?B?w4RyZ2VybGljaA==?= report {n}\r\n"
            f"Date: Tue, 05 Mar 2002 21:{n % 60:02d}:05 +0900\r\nMessage-ID: <{n}@example.org>\r\n"
            "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
            "Content-Transfer-Encoding: 8bit\r\n\r\n" + body)
    with open(f"{folder}/{1700000000 + n}.M{n}P1.bench:2,", "w", newline="") as f:
        f.write(text)
PY
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

dovecot_start() { # work [cert key]
  local work=$1 uid gid ssl
  uid=$(id -u); gid=$(id -g)
  if [ "$uid" -eq 0 ]; then uid=65534; gid=65534; chown -R "$uid:$gid" "$work/mail"; fi
  port=$(free_port)
  tls_port=0
  ssl="ssl = no
disable_plaintext_auth = no"
  if [ $# -ge 3 ]; then
    tls_port=$(free_port)
    while [ "$tls_port" = "$port" ]; do tls_port=$(free_port); done
    ssl="ssl = required
ssl_cert = <$2
ssl_key = <$3
disable_plaintext_auth = yes"
  fi
  echo 'joe:{PLAIN}benchpass' > "$work/passwd"
  cat > "$work/dovecot.conf" <<CONF
protocols = pop3
listen = 127.0.0.1
base_dir = $work/run
state_dir = $work/run
instance_name = duopane-bench-$port
log_path = $work/dovecot.log
$ssl
auth_mechanisms = plain
first_valid_uid = 1
mail_location = maildir:$work/mail/%u/Maildir
default_internal_user = dovecot
default_login_user = dovenull
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $work/passwd
}
userdb {
  driver = static
  args = uid=$uid gid=$gid home=$work/mail/%u
}
service pop3-login {
  inet_listener pop3 {
    port = $port
  }
  inet_listener pop3s {
    port = $tls_port
    ssl = yes
  }
}
service imap-login {
  inet_listener imap {
    port = 0
  }
}
service anvil {
  chroot =
}
CONF
  dovecot -F -c "$work/dovecot.conf" &
  dovecot_pid=$!
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port" && head -c 3 <&3 | grep -q '+OK') 2>/dev/null && return 0
    sleep 0.1
  done
  echo "dovecot did not start: $(cat "$work/dovecot.log" 2>/dev/null)" >&2
  return 1
}

dovecot_stop() {
  [ -n "${dovecot_pid:-}" ] && kill "$dovecot_pid" 2>/dev/null && wait "$dovecot_pid" 2>/dev/null
  return 0
}
