#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests), and starts it against the local
# service double (its demo account is printed on start) and the local SIP rig its accounts
# register with; both stop when the program ends. Every option is the program's: `--help` and
# `--version` only print the program's text, a wrong one is the program's to refuse.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="$root/build/zentaloop-desktop"

prints_only=0
for arg in "$@"; do
  case "$arg" in
    -h | --help | --help-all | '-?' | -v | --version) prints_only=1 ;;
  esac
done

# The double and the rig bind fixed ports of this machine's network, whichever checkout starts
# them: one run command per machine. The lock is taken before anything else, so a second run
# changes nothing of the first one's (its build, its double, its rig). Children do not inherit it
# (9<&-), so it goes with this script.
lock=${ZTL_RUN_LOCK:-}
if [ -z "$lock" ]; then
  lock=/tmp/zentaloop-run.lock
  [ -d /run/lock ] && [ -w /run/lock ] && lock=/run/lock/zentaloop-run.lock
fi
[ -e "$lock" ] || (umask 022 && : >>"$lock") 2>/dev/null || true
if ! exec 9<"$lock"; then
  echo "run: cannot open the run lock $lock" >&2
  exit 1
fi
if ! flock -n 9; then
  if [ "$prints_only" = 1 ] && [ -x "$program" ]; then
    # Another run uses this build: print from it as it is.
    exec 9<&- "$program" "$@"
  fi
  echo "run: another run command is running on this machine ($(cat "$lock" 2>/dev/null || true)); it holds $lock — stop it first" >&2
  exit 1
fi
echo "pid $$ in $root" 2>/dev/null >"$lock" || true

# Only the program: the double and the rig are scripts, the test CA is made when build/ is
# configured. The tests and benchmarks are the test command's to build.
if [ "$prints_only" = 1 ]; then
  "$root/scripts/build.sh" --target zentaloop-desktop >&2 9<&-
  exec 9<&- "$program" "$@"
fi
"$root/scripts/build.sh" --target zentaloop-desktop 9<&-

run="$root/build/run-local"
mkdir -p "$run"
export ZTL_TEST_PKI="$root/build/test-pki"
stop_local() {
  "$root/tests/siprig/rig.sh" stop "$run/rig" >/dev/null 2>&1 9<&- || true
  "$root/tests/service/ctl.sh" stop "$run/service" 9<&-
}
trap stop_local EXIT
"$root/tests/service/ctl.sh" start "$run/service" 8443 --demo --quiet >/dev/null 9<&-
"$root/tests/siprig/rig.sh" stop "$run/rig" >/dev/null 2>&1 9<&- || true
"$root/tests/siprig/rig.sh" start "$run/rig" >"$run/rig.start.log" 2>&1 9<&- \
  || echo "run: the local SIP rig did not start (see $run/rig.start.log); calls will not register"
grep -m1 '^demo account:' "$run/service/service.log" || true

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting on the offscreen platform (nothing will be shown)"
  export QT_QPA_PLATFORM=offscreen
fi
"$program" "$@" 9<&-
