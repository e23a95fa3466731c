#!/usr/bin/env bash
# A 200 MB attachment over HTTPS from nginx on loopback: Velmor's download path beside curl; then
# the longest event-loop stall while it is downloaded and written, through the notes home and the
# editor (goal for 100 MB: under 50 ms).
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
mkdir -p "$work/www/uploads" "$work/home" "$work/editor"
head -c "$((size * 1024 * 1024))" /dev/urandom >"$work/www/file.bin"
ln "$work/www/file.bin" "$work/www/uploads/file.bin"
chmod -R a+rX "$work/www"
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

for run in 1 2 3; do
  USERPROFILE="$work/home" "$build/bench/stall_bench" "https://127.0.0.1:$port" "$work/data/ca.pem" "$work/editor"
  cmp -s "$work/www/file.bin" "$work/home/Downloads/bench.bin" || { echo "home: downloaded bytes differ"; exit 1; }
  cmp -s "$work/www/file.bin" "$work/editor/bench.bin" || { echo "editor: downloaded bytes differ"; exit 1; }
  rm -f "$work/home/Downloads/bench.bin" "$work/editor/bench.bin"
done
