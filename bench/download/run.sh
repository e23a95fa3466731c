#!/usr/bin/env bash
# A 200 MB attachment over HTTPS from nginx on loopback: Velmor's download path beside curl.
# Usage: bench/download/run.sh [BUILD_DIR] [SIZE_MB]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
size=${2:-200}
"$root/scripts/deps" "$root/bench/packages.txt"
source "$root/bench/nginx.sh"

work=$(mktemp -d)
trap '[ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null; rm -rf "$work"' EXIT

# Certificates from the stand-in service's first start.
VELMOR_SERVICE_QUIET=1 timeout 5 "$build/service/velmor-service" --data "$work/data" --port 0 >/dev/null 2>&1 || true
mkdir -p "$work/www" "$work/home"
head -c "$((size * 1024 * 1024))" /dev/urandom >"$work/www/file.bin"
chmod 644 "$work/www/file.bin"
port=$(start_static_nginx "$work" "$work/www" "$work/data/server.pem" "$work/data/server.key")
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
