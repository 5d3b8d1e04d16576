#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer into build-asan/ and runs the tests that
# drive it end to end: the self-test modes (the real program, started by tst_selftests), AuthVM
# against the service double and the SIP rig, and the SIP rig cases. Memory used after it is
# gone (freed, or a stack frame that has returned) fails the test that hit it; every report is
# also kept in build-asan/asan-reports/ and listed at the end.
# With --starts N it runs no tests but starts the window N times the way the window checks start
# it (tests/e2e/startloop.py, against a service double and SIP rig of its own); a start that does
# not end in order keeps its output there too.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tests='^(tst_selftests|tst_authvm|tst_sip_endpoint|tst_sip_rig_.*)$'

usage() {
  cat <<EOF
Usage: scripts/asan.sh [CTEST REGEX] | scripts/asan.sh --starts N
Builds the program and its tests with AddressSanitizer into build-asan/ and runs the tests the
regular expression names (default $tests), or starts the window N times.
EOF
}
wrong() { echo "asan: $1" >&2; usage >&2; exit 2; }
starts=
case "${1-}" in
  -h | --help) usage; exit 0 ;;
  --starts)
    [[ "${2-}" =~ ^[1-9][0-9]*$ ]] || wrong "--starts needs a number of starts above 0"
    [ $# -eq 2 ] || wrong "--starts takes nothing after its number"
    starts=$2 ;;
  -*) wrong "unknown option: $1" ;;
  *)
    [ $# -le 1 ] || wrong "one regular expression at most"
    tests=${1:-$tests} ;;
esac

"$root/scripts/setup.sh"
build="$root/build-asan"
flags="-fsanitize=address -fno-omit-frame-pointer -g -O1"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address
fi
cmake --build "$build" -j "$(nproc)"

reports="$build/asan-reports"
rm -rf "$reports"
mkdir -p "$reports"
# Frames that have returned are checked too. Leaks are not the point here: Qt and the SIP stack
# keep process-long allocations that are never freed.
export ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=0:log_path=$reports/asan"
status=0
if [ -n "$starts" ]; then
  env_dir="$build/startloop-env"
  cache() { sed -n "s|^$1:[A-Z]*=||p" "$build/CMakeCache.txt"; }
  port=$(cache ZTL_API_URL | sed -n 's|.*:\([0-9][0-9]*\)/*$|\1|p')
  export ZTL_TEST_PKI=$(cache ZTL_TEST_PKI_DIR) ZTL_SERVICE_PORT=${port:-443}
  "$root/tests/auth/env.sh" start "$env_dir" "$ZTL_SERVICE_PORT"
  trap '"$root/tests/auth/env.sh" stop "$env_dir" >/dev/null 2>&1 || true' EXIT
  # The program's own stack printer stays out of the way of the sanitizer's.
  ASAN_OPTIONS="detect_stack_use_after_return=1:detect_leaks=0:allow_user_segv_handler=0" \
    "$root/tests/siprig/rig.sh" exec "$env_dir" \
    "$root/tests/e2e/startloop.py" "$build" "$starts" "$reports" || status=$?
else
  (cd "$build" && ctest --output-on-failure -j "$(nproc)" -R "$tests") || status=$?
fi

found=$(find "$reports" -type f -name '*san.*' | sort)
if [ -n "$found" ]; then
  echo "asan: $(echo "$found" | wc -l) report(s):"
  for report in $found; do
    echo "== $report"
    grep -a -m1 -E '^(==[0-9]+==)?ERROR: AddressSanitizer' "$report" || head -n 3 "$report"
    grep -a -m3 -E '^ +#[0-9]+ .* in ' "$report" || true
  done
  status=1
else
  echo "asan: no reports"
fi
exit $status
