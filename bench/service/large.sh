#!/usr/bin/env bash
# A large account under wrk: 10,000 generated notes (tags, categories, a fifth archived, a tenth in
# the trash; 7,000 notes, 350 pages, stay in the list), then page 1, the middle page (175, the
# farthest from either end), the last page (350) and page 400 (past the end) of the notes, an
# archive search for "İstanbul", a trash search for "ışık" and a search that finds nothing (the
# whole shelf is looked through). The pages are
# measured twice: as served (repeated pages come from the answer cache) and with the answer cache
# off, which is what a page costs after every change. Prints p50, p99 and requests/s per case.
# Usage: bench/service/large.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
connections=${3:-8}
notes=${VELMOR_BENCH_NOTES:-10000}
"$root/scripts/deps" "$root/bench/packages.txt"

work=$(mktemp -d)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start=$(date +%s.%N)
"$build/service/velmor-service" --data "$work/data" seed-notes buyuk "$notes" >/dev/null
echo "seeded $notes notes in $(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN{printf "%.1f", b-a}') s"

# serve CACHE_KB: (re)starts the service on the seeded data; sets origin and cookie.
serve() {
  if [ -n "$pid" ]; then kill "$pid"; wait "$pid" 2>/dev/null || true; fi
  VELMOR_SERVICE_QUIET=1 VELMOR_ANSWER_CACHE_KB=$1 "$build/service/velmor-service" --data "$work/data" --port 0 \
    >"$work/service.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do grep -q 'Listening on' "$work/service.log" && break; sleep 0.1; done
  origin=$(grep -o 'https://127\.0\.0\.1:[0-9]*' "$work/service.log" | head -n 1)
  cookie=$(curl -s --cacert "$work/data/ca.pem" -D - -o /dev/null -H 'Content-Type: application/json' \
    -d '{"username":"buyuk","password":"Velmor2026!"}' "$origin/api/mobile/api.php/auth/login" |
    tr -d '\r' | sed -n 's/^[Ss]et-[Cc]ookie: \(PHPSESSID=[0-9a-f]*\).*/\1/p')
}

# measure NAME PATH: one wrk run; prints a summary line.
measure() {
  local name=$1 url="$origin/api/mobile/api.php$2"
  local answer
  answer=$(curl -s --cacert "$work/data/ca.pem" -H "Cookie: $cookie" "$url")
  local count
  count=$(python3 -c 'import json,sys; d=json.load(sys.stdin)["data"]; print(len(d["notes"]))' <<<"$answer")
  wrk -t2 -c"$connections" -d"${seconds}s" --latency -H "Cookie: $cookie" "$url" >"$work/wrk.txt"
  awk -v name="$name" -v count="$count" -v bytes="${#answer}" '
    /^ +50%/ {p50=$2} /^ +99%/ {p99=$2} /Requests\/sec/ {rps=$2} /Non-2xx/ {bad=$NF}
    END {printf "%-30s %3d notes %7d bytes  p50 %8s  p99 %8s  %9s req/s%s\n", name, count, bytes, p50, p99, rps,
         bad ? "  NON-2XX: " bad : ""}' "$work/wrk.txt"
}

echo "wrk: 2 threads, $connections connections, ${seconds} s per case; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
serve 16384
measure "page 1" "/notes?page=1"
measure "page 175 (the middle)" "/notes?page=175"
measure "page 350 (the last)" "/notes?page=350"
measure "page 400 (past the end)" "/notes?page=400"
serve 0
measure "page 1 (no answer cache)" "/notes?page=1"
measure "page 175 (no answer cache)" "/notes?page=175"
measure "page 350 (no answer cache)" "/notes?page=350"
measure "page 400 (no answer cache)" "/notes?page=400"
measure "archive search İstanbul" "/notes/search?q=%C4%B0stanbul&archive=true"
measure "trash search ışık" "/notes/search?q=%C4%B1%C5%9F%C4%B1k&trash=true"
measure "trash search, no match" "/notes/search?q=%C3%A7%C4%B1kmaz%20sokak&trash=true"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
