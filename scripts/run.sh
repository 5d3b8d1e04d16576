#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program against the local service double
# (its demo account is printed on start); the double stops when the program ends.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"

run="$root/build/run-local"
export ZTL_TEST_PKI="$root/build/test-pki"
"$root/tests/service/ctl.sh" start "$run/service" 8443 --demo --quiet >/dev/null
trap '"$root/tests/service/ctl.sh" stop "$run/service"' EXIT
grep -m1 '^demo account:' "$run/service/service.log" || true

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting on the offscreen platform (nothing will be shown)"
  export QT_QPA_PLATFORM=offscreen
fi
"$root/build/zentaloop-desktop" "$@"
