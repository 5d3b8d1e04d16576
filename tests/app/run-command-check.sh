#!/usr/bin/env bash
# The run command against stand-ins for cmake, the package check, the service double, the SIP rig
# and the program, each of which notes its call: a run builds the program and nothing else (the
# tests and benchmarks are the test command's), a second run changes nothing of the first one's,
# help and version start nothing but the program, a wrong option is the program's to refuse, and a
# run holds the machine-wide lock while the program runs without handing it to what it starts.
# Given the build folder (a Ninja one), it also checks that nothing of the tests or benchmarks
# goes into the program's build.
# Usage: run-command-check.sh SOURCE_DIR [BUILD_DIR]
set -euo pipefail
source_dir=$1
build_dir=${2:-}
work=$(mktemp -d)
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tree="$work/tree"
calls="$work/calls"
mkdir -p "$tree/scripts" "$tree/tests/service" "$tree/tests/siprig" "$tree/build" "$work/bin"
cp "$source_dir/scripts/run.sh" "$source_dir/scripts/build.sh" "$tree/scripts/"
: >"$tree/build/CMakeCache.txt"
export ZTL_RUN_LOCK="$work/run.lock" CALLS="$calls"
. "$(dirname "${BASH_SOURCE[0]}")/stand-ins.sh"
stand_in "$work/bin/cmake" cmake
export PATH="$work/bin:$PATH"
stand_in "$tree/scripts/setup.sh" setup
stand_in "$tree/tests/service/ctl.sh" service 'case "$1" in start) mkdir -p "$2"; : >"$2/service.log";; esac'
stand_in "$tree/tests/siprig/rig.sh" rig
# The program says whether the lock is held meanwhile, and whether it was handed the lock's
# descriptor.
stand_in "$tree/build/zentaloop-desktop" program '
if flock -n "$ZTL_RUN_LOCK" true; then echo "lock free" >>"$CALLS"; else echo "lock held" >>"$CALLS"; fi
[ -e /proc/self/fd/9 ] && echo "program inherited fd 9" >>"$CALLS"
[ "$1" != --bogus ] || { echo "zentaloop-desktop: unknown option --bogus" >&2; exit 2; }
echo "zentaloop-desktop 0.1.0"'
build="setup 
cmake --build $tree/build -j $(nproc) --target zentaloop-desktop"


# Another run holds the lock (a process of its own, as a run command from any checkout would).
: >>"$ZTL_RUN_LOCK"
bash -c 'exec 8<"$0"; flock 8; exec sleep 600' "$ZTL_RUN_LOCK" &
holder=$!
for _ in $(seq 100); do flock -n "$ZTL_RUN_LOCK" true || break; sleep 0.1; done

rm -f "$calls"
status=0
out=$("$tree/scripts/run.sh" --auth-test --email a@b.test --pass - 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "a second run exits 0"
[[ "$out" == *"another run command is running on this machine"* ]] || fail "a second run does not say why: $out"
[[ "$out" == *"$ZTL_RUN_LOCK"* ]] || fail "a second run does not name the lock: $out"
expect_calls "a second run" ""

for arg in --version --help -h; do
  rm -f "$calls"
  out=$("$tree/scripts/run.sh" "$arg" 2>&1) || fail "$arg while another run runs: $out"
  [ "$out" = "zentaloop-desktop 0.1.0" ] || fail "$arg while another run runs printed: $out"
  expect_calls "$arg while another run runs" "program $arg
lock held"
done

kill "$holder"
wait "$holder" 2>/dev/null || true
holder=

rm -f "$calls"
out=$("$tree/scripts/run.sh" --version 2>&1) || fail "--version: $out"
expect_calls "--version" "$build
program --version
lock free"

rm -f "$calls"
"$tree/scripts/run.sh" --sip-test --sip-wait 3 >/dev/null 2>&1 || fail "a run fails"
expect_calls "a run" "$build
service start $tree/build/run-local/service 8443 --demo --quiet
rig stop $tree/build/run-local/rig
rig start $tree/build/run-local/rig
program --sip-test --sip-wait 3
lock held
rig stop $tree/build/run-local/rig
service stop $tree/build/run-local/service"
flock -n "$ZTL_RUN_LOCK" true || fail "the lock outlives the run"

rm -f "$calls"
status=0
"$tree/scripts/run.sh" --bogus >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "a wrong option through the run command exits $status, not the program's 2"
expect_calls "a wrong option" "$build
service start $tree/build/run-local/service 8443 --demo --quiet
rig stop $tree/build/run-local/rig
rig start $tree/build/run-local/rig
program --bogus
lock held
rig stop $tree/build/run-local/rig
service stop $tree/build/run-local/service"

if [ -n "$build_dir" ] && [ -f "$build_dir/build.ninja" ]; then
  strays=$(ninja -C "$build_dir" -t inputs zentaloop-desktop | sed -e "s|^'||" -e "s|^$source_dir/||" \
    | grep -E '^(tests|bench)/' || true)
  [ -z "$strays" ] || fail "the program's build takes in tests or benchmarks: $(head -3 <<<"$strays")"
fi
echo "run command: all cases hold"
