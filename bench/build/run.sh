#!/usr/bin/env bash
# How long a newcomer waits: each case in a fresh clone of the committed HEAD, with the compiler
# cache of the case (empty or warm) in a folder of its own, so the machine's own cache is untouched.
#   fresh run     scripts/run from the clone to the login window on the screen (Xvfb), empty cache
#   fresh test    scripts/test from the clone, empty cache
#   one-line      a changed line in a screen's C++ file: rebuilt, and that screen's tests run again
#   warm test     scripts/test from another fresh clone, with the cache the fresh test left
# Packages are installed before the clock starts (they are the same for every case); the table
# ends with how long scripts/deps takes when nothing is missing.
# Usage: bench/build/run.sh [CASES...]   (default: all four: run test change warm)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(run test change warm)
"$root/scripts/deps" "$root/scripts/packages.txt" "$root/bench/packages.txt"

work=$(mktemp -d /tmp/velmor-build-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -- -"$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
results=()
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
record() { results+=("$(printf '%-12s %8s s  %s' "$1" "$2" "$3")"); echo "${results[-1]}"; }
fresh_clone() { git clone --quiet --no-hardlinks "$root" "$work/$1"; }
# What the compiler cache of $CCACHE_DIR served since its counters were last zeroed.
cache_hits() {
  ccache --print-stats | awk -F'\t' '
    { n[$1] = $2 }
    END {
      hits = n["direct_cache_hit"] + n["preprocessed_cache_hit"]
      printf "cache: %d of %d compiles hit (%d direct, %d preprocessed)", hits, hits + n["cache_miss"],
             n["direct_cache_hit"], n["preprocessed_cache_hit"]
    }'
}

case_run() {
  fresh_clone run
  export CCACHE_DIR="$work/cache-run"
  local display=:97 log="$work/run.log"
  Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  local start; start=$(now)
  # The service's data goes to a folder of this run; the window is looked for on the screen.
  (cd "$work/run" && DISPLAY=$display XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
     setsid scripts/run >"$log" 2>&1) &
  local runner=$!
  pids+=($runner)
  while ! DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"Velmor'; do
    kill -0 "$runner" 2>/dev/null || { cat "$log" >&2; echo "scripts/run ended without a window" >&2; exit 1; }
    sleep 0.2
  done
  record "fresh run" "$(since "$start")" "scripts/run to the login window, empty cache"
  kill -- -"$runner" 2>/dev/null || true
}

case_test() {
  fresh_clone test
  export CCACHE_DIR="$work/cache-test"
  local start; start=$(now)
  (cd "$work/test" && scripts/test >"$work/test.log" 2>&1) || { tail -40 "$work/test.log" >&2; exit 1; }
  record "fresh test" "$(since "$start")" "scripts/test, empty cache ($(grep -o '[0-9]*% tests passed.*' "$work/test.log" | head -1); $(cache_hits))"
}

case_change() {
  [ -d "$work/test" ] || case_test
  export CCACHE_DIR="$work/cache-test"
  local file="$work/test/src/screens/profile/ProfileScreen.cpp"
  # One line of code changes: a message text gains a character.
  sed -i '0,/QStringLiteral("/s//QStringLiteral(" /' "$file"
  local start; start=$(now)
  (cd "$work/test" && VELMOR_BUILD_DIR="$work/test/build" scripts/build >"$work/change.log" 2>&1)
  (cd "$work/test/build" && QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
     ctest -R 'tst_profilescreen|tst_profileqml' >>"$work/change.log" 2>&1) || true
  record "one-line" "$(since "$start")" "ProfileScreen.cpp changed, rebuilt, its two tests run"
  git -C "$work/test" checkout --quiet -- "$file"
}

case_warm() {
  [ -d "$work/cache-test" ] || case_test
  fresh_clone warm
  export CCACHE_DIR="$work/cache-test"
  ccache --zero-stats >/dev/null
  local start; start=$(now)
  (cd "$work/warm" && scripts/test >"$work/warm.log" 2>&1) || { tail -40 "$work/warm.log" >&2; exit 1; }
  record "warm test" "$(since "$start")" "scripts/test in a new clone, warm cache ($(cache_hits))"
}

for c in "${cases[@]}"; do "case_$c"; done
start=$(now); "$root/scripts/deps"; record "packages" "$(since "$start")" "scripts/deps with nothing missing"
echo
printf '%s\n' "${results[@]}"
