#!/usr/bin/env bash
# Cold start to the first frame and peak memory: Velmor's login screen beside a minimal Qt Quick
# Controls window built the same way. Runs each alternately, offscreen, and prints the medians.
# Usage: bench/startup/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-15}
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch" XDG_RUNTIME_DIR="$scratch"

for _ in $(seq "$runs"); do
  "$build/bench/velmor_first_frame" 2>/dev/null
  "$build/bench/minimal_first_frame" 2>/dev/null
done | awk '
  { split($2, t, "="); split($3, m, "="); time[$1] = time[$1] " " t[2]; mem[$1] = mem[$1] " " m[2] }
  function median(list,   n, a, i, j, x) {
    n = split(list, a, " ")
    for (i = 2; i <= n; i++) { x = a[i]; for (j = i - 1; j >= 1 && a[j] > x; j--) a[j + 1] = a[j]; a[j + 1] = x }
    return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    tv = median(time["velmor"]); tm = median(time["minimal"])
    mv = median(mem["velmor"]); mm = median(mem["minimal"])
    printf "first frame (median s):  velmor %.3f  minimal %.3f  ratio %.2f\n", tv, tm, tv / tm
    printf "peak memory (median MiB): velmor %.1f  minimal %.1f  ratio %.2f\n", mv, mm, mv / mm
  }'
