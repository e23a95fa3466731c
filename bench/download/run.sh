#!/usr/bin/env bash
# A 200 MB attachment over HTTPS from nginx on loopback: Velmor's download path beside curl.
# Usage: bench/download/run.sh [BUILD_DIR] [SIZE_MB]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
size=${2:-200}
"$root/scripts/deps" "$root/bench/packages.txt"

work=$(mktemp -d)
chmod 755 "$work"
trap '[ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null; rm -rf "$work"' EXIT

# Certificates from the stand-in service's first start.
VELMOR_SERVICE_QUIET=1 timeout 5 "$build/service/velmor-service" --data "$work/data" --port 0 >/dev/null 2>&1 || true
mkdir -p "$work/www" "$work/nginx" "$work/home"
chmod 755 "$work/www"
head -c "$((size * 1024 * 1024))" /dev/urandom >"$work/www/file.bin"
chmod 644 "$work/www/file.bin"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx.conf" <<CONF
worker_processes 1;
pid $work/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  server {
    listen 127.0.0.1:$port ssl;
    ssl_certificate $work/data/server.pem;
    ssl_certificate_key $work/data/server.key;
    root $work/www;
    location / { default_type application/octet-stream; }
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work/nginx"
for _ in $(seq 50); do [ -f "$work/nginx.pid" ] && break; sleep 0.1; done
url="https://127.0.0.1:$port/file.bin"

for run in 1 2 3; do
  start=$(date +%s.%N)
  curl -s --cacert "$work/data/ca.pem" -o "$work/curl.bin" "$url"
  end=$(date +%s.%N)
  echo "curl:   $(awk -v a="$start" -v b="$end" 'BEGIN{printf "%.3f", b-a}') s"
  USERPROFILE="$work/home" "$build/bench/download_bench" "$url" "$work/data/ca.pem"
  cmp -s "$work/www/file.bin" "$work/home/Downloads/bench.bin" || { echo "downloaded bytes differ"; exit 1; }
  rm -f "$work/curl.bin" "$work/home/Downloads/bench.bin"
done
