#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program against the local service double
# (its demo account is printed on start) and the local SIP rig its accounts register with; both
# stop when the program ends.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"

run="$root/build/run-local"
mkdir -p "$run"
export ZTL_TEST_PKI="$root/build/test-pki"
stop_local() {
  "$root/tests/siprig/rig.sh" stop "$run/rig" >/dev/null 2>&1 || true
  "$root/tests/service/ctl.sh" stop "$run/service"
}
trap stop_local EXIT
"$root/tests/service/ctl.sh" start "$run/service" 8443 --demo --quiet >/dev/null
"$root/tests/siprig/rig.sh" stop "$run/rig" >/dev/null 2>&1 || true
"$root/tests/siprig/rig.sh" start "$run/rig" >"$run/rig.start.log" 2>&1 \
  || echo "run: the local SIP rig did not start (see $run/rig.start.log); calls will not register"
grep -m1 '^demo account:' "$run/service/service.log" || true

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting on the offscreen platform (nothing will be shown)"
  export QT_QPA_PLATFORM=offscreen
fi
"$root/build/zentaloop-desktop" "$@"
