#!/usr/bin/env bash
# Runs a command in a network namespace of its own with only loopback up, so a test that binds
# the SIP port 5061 meets no other process on it and no packet can leave.
# Usage: in-private-net.sh COMMAND [ARGS...]
set -eu
exec unshare -n -- bash -c 'ip link set lo up && exec "$@"' in-private-net "$@"
