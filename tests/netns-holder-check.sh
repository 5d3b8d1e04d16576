#!/usr/bin/env bash
# The namespace holder's namespace is a new one with loopback up, every time. Several holders
# are started at once, again and again: namespaces are made one at a time by the kernel, so
# unshare gets its turn late, as on a busy machine.
# Usage: netns-holder-check.sh [AT ONCE [TRIES EACH]]
set -euo pipefail
shopt -s nullglob
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
at_once=${1:-8}
tries=${2:-10}
dir=$(mktemp -d)
trap 'for f in "$dir"/*.pid; do kill "$(cat "$f")" 2>/dev/null || true; done; rm -rf "$dir"' EXIT
own=$(readlink /proc/$$/ns/net)

starter() {   # starter N: TRIES holders one after another; says what it saw when one is wrong
  local pidfile=$dir/$1.pid holder ns lo try
  for try in $(seq "$tries"); do
    "$here/netns-holder.sh" "$pidfile" || return 1
    holder=$(cat "$pidfile")
    ns=$(readlink "/proc/$holder/ns/net")
    if [ "$ns" = "$own" ]; then
      echo "starter $1, try $try: the holder is in this namespace ($ns)" >&2
      return 1
    fi
    lo=$(nsenter -t "$holder" -n ip -o link show lo)
    case $lo in
      *"<LOOPBACK,UP,"*) ;;
      *) echo "starter $1, try $try: loopback is down in the holder's namespace: $lo" >&2; return 1 ;;
    esac
    kill "$holder"
    rm -f "$pidfile"
  done
}

pids=()
for n in $(seq "$at_once"); do starter "$n" & pids+=($!); done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
[ "$failed" = 0 ] || { echo "netns-holder: $failed of $at_once starters saw a namespace not ready" >&2; exit 1; }
echo "netns-holder: $((at_once * tries)) namespaces, each new and with loopback up"
