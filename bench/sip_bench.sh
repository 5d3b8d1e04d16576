#!/usr/bin/env bash
# Starts the loopback SIP rig, runs the SIP benchmarks inside it, stops the rig.
# Usage: bench/sip_bench.sh BUILD_DIR [CALLS [PAUSE_MS]]   (15 calls each, 3000 ms before each)
set -eu
build=$(cd "${1:?usage: sip_bench.sh BUILD_DIR [CALLS [PAUSE_MS]]}" && pwd)
shift
root=$(cd "$(dirname "$0")/.." && pwd)
run=$build/sip-bench-rig
home=$(mktemp -d)
trap '"$root/tests/siprig/rig.sh" stop "$run" >/dev/null 2>&1; rm -rf "$home"' EXIT
RIG_NETNS=1 RIG_PULSE=1 ZTL_TEST_PKI="$build/test-pki" "$root/tests/siprig/rig.sh" start "$run"
HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
  "$root/tests/siprig/rig.sh" exec "$run" "$build/bench/sip_bench" "$@"
