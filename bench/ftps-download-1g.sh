#!/usr/bin/env bash
# Downloads a 1 GiB file over explicit FTP over TLS from vsftpd on loopback (TLS required for the
# log-on and the data, the data connection's session resumed as require_ssl_reuse asks): our
# engine against curl --ssl-reqd on the same server. The server's certificate comes from a private
# authority made here; ours is told to trust it, curl is run with -k.
set -euo pipefail
source "$(dirname "$0")/ftp/common.sh"
vsftpd_bin="${DUOPANE_VSFTPD:-$(command -v vsftpd || echo /usr/sbin/vsftpd)}"
[ -x "$vsftpd_bin" ] || { echo "vsftpd is not installed" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "vsftpd serves anonymous logins only when started as root" >&2; exit 1; }

tls="$scratch/tls"
mkdir -p "$tls" "$scratch/root" "$scratch/empty" "$scratch/ours" "$scratch/peer"
chmod 755 "$scratch" "$scratch/root" "$scratch/empty"
ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2)
openssl req -x509 "${ec[@]}" -keyout "$tls/ca.key" -out "$tls/ca.pem" -subj "/CN=Bench Authority" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign 2>/dev/null
openssl req -x509 "${ec[@]}" -keyout "$tls/server.key" -out "$tls/server.pem" -CA "$tls/ca.pem" \
  -CAkey "$tls/ca.key" -subj "/CN=localhost" -addext subjectAltName=DNS:localhost,IP:127.0.0.1 2>/dev/null
head -c 1073741824 /dev/urandom > "$scratch/root/big.bin"
chmod 644 "$scratch/root/big.bin"

port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$scratch/vsftpd.conf" <<CONF
listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=$port
background=NO
anonymous_enable=YES
local_enable=NO
anon_root=$scratch/root
no_anon_password=YES
secure_chroot_dir=$scratch/empty
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
pasv_enable=YES
pasv_address=127.0.0.1
port_enable=YES
connect_from_port_20=NO
write_enable=NO
ssl_enable=YES
allow_anon_ssl=YES
force_anon_logins_ssl=YES
force_anon_data_ssl=YES
require_ssl_reuse=YES
ssl_ciphers=HIGH
rsa_cert_file=$tls/server.pem
rsa_private_key_file=$tls/server.key
CONF
"$vsftpd_bin" "$scratch/vsftpd.conf" > "$scratch/server.out" 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  sleep 0.1
done

prepare() { rm -f "$scratch/ours/big.bin" "$scratch/peer/big.bin"; sync; }
run_ours() { "$bench_bin" download "$port" anonymous guest big.bin "$scratch/ours" "$tls/ca.pem"; }
run_peer() { curl -s --ssl-reqd -k -o "$scratch/peer/big.bin" "ftp://127.0.0.1:$port/big.bin"; }
check_ours() { cmp -s "$scratch/root/big.bin" "$scratch/ours/big.bin"; }
bench_rounds ftps-download-1g 1.2
