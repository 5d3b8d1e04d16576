#!/usr/bin/env bash
# The run command against stand-ins for the build, the service double, the SIP rig and the
# program, each of which notes its call: a second run changes nothing of the first one's, help and
# version start nothing but the program, and a run holds the machine-wide lock while the program
# runs without handing it to what it starts.
# Usage: run-command-check.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tree="$work/tree"
calls="$work/calls"
mkdir -p "$tree/scripts" "$tree/tests/service" "$tree/tests/siprig" "$tree/build"
cp "$source_dir/scripts/run.sh" "$tree/scripts/"
export ZTL_RUN_LOCK="$work/run.lock" CALLS="$calls"
stand_in() {  # PATH NAME [extra shell lines]
  printf '#!/usr/bin/env bash\necho "%s $*" >>"$CALLS"\n%s\n' "$2" "${3:-}" >"$1"
  chmod +x "$1"
}
stand_in "$tree/scripts/build.sh" build
stand_in "$tree/tests/service/ctl.sh" service 'case "$1" in start) mkdir -p "$2"; : >"$2/service.log";; esac'
stand_in "$tree/tests/siprig/rig.sh" rig
# The program says whether the lock is held meanwhile, and whether it was handed the lock's
# descriptor.
stand_in "$tree/build/zentaloop-desktop" program '
if flock -n "$ZTL_RUN_LOCK" true; then echo "lock free" >>"$CALLS"; else echo "lock held" >>"$CALLS"; fi
[ -e /proc/self/fd/9 ] && echo "program inherited fd 9" >>"$CALLS"
echo "zentaloop-desktop 0.1.0"'

fail() { echo "FAIL: $*"; echo "--- calls:"; cat "$calls" 2>/dev/null; exit 1; }
expect_calls() {  # WHAT EXPECTED
  local seen
  seen=$(cat "$calls" 2>/dev/null || true)
  [ "$seen" = "$2" ] || fail "$1: expected calls
$2
--- seen:
$seen"
}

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
expect_calls "--version" "build 
program --version
lock free"

rm -f "$calls"
"$tree/scripts/run.sh" --sip-test --sip-wait 3 >/dev/null 2>&1 || fail "a run fails"
expect_calls "a run" "build 
service start $tree/build/run-local/service 8443 --demo --quiet
rig stop $tree/build/run-local/rig
rig start $tree/build/run-local/rig
program --sip-test --sip-wait 3
lock held
rig stop $tree/build/run-local/rig
service stop $tree/build/run-local/service"
flock -n "$ZTL_RUN_LOCK" true || fail "the lock outlives the run"
echo "run command: all cases hold"
