#!/usr/bin/env bash
# The window's thread while a long history loads: build/bench/history_load_bench for each number
# of rows given (10000 and 100000 by default), against the service double in a network namespace
# of its own, on a private Xvfb display with the software renderer.
#   bench/history_load.sh [--build DIR] [--runs N] [ROWS...]
# BENCH_WRAP, when set, is put before the bench's command (a profiler: "perf record -g --").
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
runs=3
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
  esac
done
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000)

url=$(sed -n 's/^ZTL_API_URL:STRING=//p' "$build/CMakeCache.txt")
port=${url##*:}
run=$(mktemp -d)
net="$root/tests/api/service-net.sh"
trap '"$net" stop "$run" >/dev/null 2>&1 || true; rm -rf "$run"' EXIT
# The double's certificate from the CA the build trusts.
ZTL_TEST_PKI=$(sed -n 's/^ZTL_TEST_PKI_DIR:PATH=//p' "$build/CMakeCache.txt") \
  "$net" start "$run" "$port" >/dev/null
for rows in "${sizes[@]}"; do
  HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" XDG_DATA_HOME="$run/home/.local/share" \
    QT_QUICK_BACKEND=software \
    "$net" exec "$run" xvfb-run -a ${BENCH_WRAP:-} "$build/bench/history_load_bench" "$rows" "$runs"
done
