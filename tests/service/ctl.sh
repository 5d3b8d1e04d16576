#!/usr/bin/env bash
# Starts and stops the service double in the background, for test fixtures and scripts.
#   ctl.sh start RUNDIR [PORT [SERVER ARGS...]]   (PORT 0 picks a free port; default 8443)
#   ctl.sh stop RUNDIR
# start: creates the test PKI in RUNDIR/pki (or uses $ZTL_TEST_PKI), stops an instance still
# recorded in RUNDIR/service.pid, starts the server, writes RUNDIR/service.pid and
# RUNDIR/service.port, waits until it answers (as long as it runs; CTL_WAIT_LIMIT, 120 s times
# the tests' time factor by default, only ends a hang) and prints the port. Output:
# RUNDIR/service.log.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
. "$here/../support/time-factor.sh"

die() { echo "ctl.sh: $*" >&2; exit 1; }

# The recorded pid, when that process is still this service (a recycled pid is left alone).
running_pid() {
  local pidfile=$1/service.pid pid
  [ -f "$pidfile" ] || return 1
  pid=$(cat "$pidfile")
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -q "$here/server.js" || return 1
  echo "$pid"
}

stop() {
  local rundir=$1 pid
  if pid=$(running_pid "$rundir"); then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid" 2>/dev/null || true
      while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
    fi
  fi
  rm -f "$rundir/service.pid" "$rundir/service.port"
}

start() {
  local rundir=$1 port=${2:-8443}
  shift $(( $# < 2 ? $# : 2 ))
  mkdir -p "$rundir"
  rundir=$(cd "$rundir" && pwd)
  stop "$rundir"
  local pki=${ZTL_TEST_PKI:-$rundir/pki}
  [ -n "${ZTL_TEST_PKI:-}" ] || "$here/../pki/mkpki.sh" "$pki"
  [ -s "$pki/ca.pem" ] || die "no test CA in $pki"
  [ -d "$here/node_modules/socket.io" ] || die "npm packages missing: run scripts/setup.sh"
  node "$here/server.js" --pki "$pki" --port "$port" --port-file "$rundir/service.port" "$@" \
    > "$rundir/service.log" 2>&1 < /dev/null &
  local limit=${CTL_WAIT_LIMIT:-$(stretched 120)}
  local pid=$! deadline=$((SECONDS + limit)) answer=""
  echo "$pid" > "$rundir/service.pid"
  # Ready once it answers; a busy machine may take its time, so the limit only ends a hang.
  while :; do
    if ! kill -0 "$pid" 2>/dev/null; then
      rm -f "$rundir/service.pid"
      cat "$rundir/service.log" >&2
      die "the service exited during start-up"
    fi
    if [ -s "$rundir/service.port" ]; then
      port=$(cat "$rundir/service.port")
      if answer=$(curl -sS --fail --max-time 30 --cacert "$pki/ca.pem" -o /dev/null \
                    "https://localhost:$port/__control/health" 2>&1); then
        echo "$port"
        return 0
      fi
    else
      answer="not listening yet (no port file)"
    fi
    if [ $SECONDS -ge $deadline ]; then
      stop "$rundir"
      die "the service runs but did not answer within $limit s: $answer (log: $rundir/service.log)"
    fi
    sleep 0.1
  done
}

case "${1:-}" in
  start) [ $# -ge 2 ] || die "usage: ctl.sh start RUNDIR [PORT [SERVER ARGS...]]"; shift; start "$@" ;;
  stop) [ $# -eq 2 ] || die "usage: ctl.sh stop RUNDIR"; stop "$(cd "$2" 2>/dev/null && pwd || echo "$2")" ;;
  *) die "usage: ctl.sh start RUNDIR [PORT [SERVER ARGS...]] | ctl.sh stop RUNDIR" ;;
esac
