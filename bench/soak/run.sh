#!/usr/bin/env bash
# A working day in a few minutes: the real window (offscreen) against the stand-in service on
# loopback. Prints the client's and the service's memory after the first tenth and at the end.
# Usage: bench/soak/run.sh [BUILD_DIR] [PAGE_LOADS [EDIT_EVERY [DOWNLOAD_EVERY]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
loads=${2:-2000}
shift $(($# < 2 ? $# : 2))
cmake --build "$build" --target soak_bench velmor-service >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "$build/bench/soak_bench" "$loads" "$@"
