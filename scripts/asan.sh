#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer into build-asan/ and runs the tests that
# drive it end to end: the self-test modes (the real program, started by tst_selftests), AuthVM
# against the service double and the SIP rig, and the SIP rig cases. Memory used after it is
# gone (freed, or a stack frame that has returned) fails the test that hit it; every report is
# also kept in build-asan/asan-reports/ and listed at the end.
# Usage: scripts/asan.sh [CTEST REGEX, default the tests above]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tests=${1:-'^(tst_selftests|tst_authvm|tst_sip_endpoint|tst_sip_rig_.*)$'}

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
(cd "$build" && ctest --output-on-failure -j "$(nproc)" -R "$tests") || status=$?

found=$(find "$reports" -type f | sort)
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
