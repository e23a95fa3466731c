#!/usr/bin/env bash
# Page 1 of the demo user's notes from velmor-service under wrk (HTTPS, keep-alive, 2 threads,
# 64 connections), beside nginx serving the same bytes as a static file over HTTPS (the ceiling here).
# Usage: bench/service/run.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
seconds=${2:-15}
"$root/scripts/deps" "$root/bench/packages.txt"
source "$root/bench/nginx.sh"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -f "$work/nginx.pid" ] && kill "$(cat "$work/nginx.pid")" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

VELMOR_SERVICE_QUIET=1 "$build/service/velmor-service" --data "$work/data" --port 0 --seed-demo >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q 'Listening on' "$work/service.log" && break; sleep 0.1; done
origin=$(grep -o 'https://127\.0\.0\.1:[0-9]*' "$work/service.log" | head -n 1)
ca="$work/data/ca.pem"

cookie=$(curl -s --cacert "$ca" -D - -o /dev/null -H 'Content-Type: application/json' \
  -d '{"username":"demo","password":"Velmor2026!"}' "$origin/api/mobile/api.php/auth/login" |
  tr -d '\r' | sed -n 's/^[Ss]et-[Cc]ookie: \(PHPSESSID=[0-9a-f]*\).*/\1/p')
page="/api/mobile/api.php/notes?page=1"
curl -s --cacert "$ca" -H "Cookie: $cookie" "$origin$page" >"$work/page1.json"
echo "page 1: $(wc -c <"$work/page1.json") bytes"

# nginx with the service's own certificate, serving the same bytes.
mkdir -p "$work/www"
cp "$work/page1.json" "$work/www/page1.json"
chmod 644 "$work/www/page1.json"
nginx_port=$(start_static_nginx "$work" "$work/www" "$work/data/server.pem" "$work/data/server.key")

run_wrk() { wrk -t2 -c64 -d"${seconds}s" --latency "$@"; }
echo "== velmor-service: GET $page"
run_wrk -H "Cookie: $cookie" "$origin$page" | tee "$work/service.txt"
echo "== nginx: the same bytes as a static file"
run_wrk "https://127.0.0.1:$nginx_port/page1.json" | tee "$work/nginx.txt"
s=$(awk '/Requests\/sec/{print $2}' "$work/service.txt")
n=$(awk '/Requests\/sec/{print $2}' "$work/nginx.txt")
echo "requests/s: velmor-service $s, nginx $n, ratio $(awk -v a="$s" -v b="$n" 'BEGIN{printf "%.2f", a/b}')"
