#!/usr/bin/env bash
# The whole service for the sign-in tests in one private network namespace: the SIP rig and,
# inside the same namespace, the service double, so the program under test reaches both on
# its loopback and no port is shared with anything else on the machine.
#   env.sh start RUNDIR PORT | env.sh stop RUNDIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rig="$here/../siprig/rig.sh"
ctl="$here/../service/ctl.sh"
cmd=${1:?usage: env.sh start RUNDIR PORT | stop RUNDIR}
dir=${2:?RUNDIR}
case $cmd in
  start)
    port=${3:?PORT}
    "$rig" stop "$dir" >/dev/null 2>&1 || true
    RIG_NETNS=1 RIG_PULSE=1 "$rig" start "$dir"
    if ! "$rig" exec "$dir" "$ctl" start "$dir/service" "$port" --quiet; then
      "$rig" stop "$dir"
      exit 1
    fi
    ;;
  stop)
    "$ctl" stop "$dir/service" || true
    "$rig" stop "$dir"
    ;;
  *) echo "usage: env.sh start RUNDIR PORT | stop RUNDIR" >&2; exit 2 ;;
esac
