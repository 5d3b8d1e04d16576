#!/usr/bin/env bash
# The shared service double in a private network namespace that has only loopback, so that it
# can listen on the port the build's API origin names (8443 by default) without meeting the
# program run by hand or another build folder's tests on the host. The tests that talk to it
# run inside the same namespace through "exec".
#   service-net.sh start RUNDIR PORT | service-net.sh stop RUNDIR | service-net.sh exec RUNDIR CMD...
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ctl="$here/../service/ctl.sh"
cmd=${1:?usage: service-net.sh start RUNDIR PORT | stop RUNDIR | exec RUNDIR CMD...}
dir=${2:?RUNDIR}
holder_file="$dir/netns.pid"

# The namespace holder's pid, when that process is still alive.
holder() {
  local pid
  [ -s "$holder_file" ] || return 1
  pid=$(cat "$holder_file")
  [ -e "/proc/$pid/ns/net" ] || return 1
  echo "$pid"
}

stop() {
  local pid
  if pid=$(holder); then
    nsenter -t "$pid" -n -- "$ctl" stop "$dir/service" || true
    kill -TERM "$pid" 2>/dev/null || true
  fi
  rm -f "$holder_file"
}

case $cmd in
  start)
    port=${3:?PORT}
    mkdir -p "$dir"
    stop
    "$here/../netns-holder.sh" "$holder_file"
    if ! nsenter -t "$(cat "$holder_file")" -n -- "$ctl" start "$dir/service" "$port"; then
      stop
      exit 1
    fi
    ;;
  stop) stop ;;
  exec)
    shift 2
    pid=$(holder) || { echo "service-net.sh: no namespace recorded in $dir" >&2; exit 1; }
    exec nsenter -t "$pid" -n -- "$@"
    ;;
  *) echo "usage: service-net.sh start RUNDIR PORT | stop RUNDIR | exec RUNDIR CMD..." >&2; exit 2 ;;
esac
