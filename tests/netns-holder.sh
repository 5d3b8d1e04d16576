#!/usr/bin/env bash
# Starts a process that holds a network namespace of its own with loopback up, for local
# services to run in, and writes its pid to PIDFILE once the namespace is ready. Enter the
# namespace with "nsenter -t PID -n"; end it by killing PID.
# Usage: netns-holder.sh PIDFILE
set -euo pipefail
pidfile=${1:?usage: netns-holder.sh PIDFILE}

unshare -n sleep infinity </dev/null >/dev/null 2>&1 &
holder=$!
own=$(readlink /proc/$$/ns/net)
# unshare makes the namespace only once it runs: entering the holder before that would enter
# this namespace, set up its loopback and leave the new one down.
while :; do
  if ! ns=$(readlink "/proc/$holder/ns/net" 2>/dev/null); then
    echo "netns-holder.sh: unshare -n ended before it made a network namespace" >&2
    exit 1
  fi
  [ "$ns" = "$own" ] || break
  sleep 0.01
done
if ! nsenter -t "$holder" -n ip link set lo up; then
  kill "$holder" 2>/dev/null || true
  echo "netns-holder.sh: loopback did not come up in the new namespace" >&2
  exit 1
fi
echo "$holder" >"$pidfile"
