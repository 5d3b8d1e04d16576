#!/usr/bin/env bash
# Starting the double waits for it to answer, however long a busy machine takes to start it:
# here node itself starts 40 s late. A double that ends during its start fails the start at once.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=$(mktemp -d)
trap '"$here/ctl.sh" stop "$dir/run" >/dev/null 2>&1 || true; rm -rf "$dir"' EXIT
real_node=$(command -v node)
mkdir -p "$dir/bin"
printf '#!/bin/sh\nsleep 40\nexec %s "$@"\n' "$real_node" >"$dir/bin/node"
chmod +x "$dir/bin/node"

started=$SECONDS
if ! port=$(PATH="$dir/bin:$PATH" "$here/ctl.sh" start "$dir/run" 0 --quiet); then
  echo "slow start: the double was given up after $((SECONDS - started)) s" >&2
  exit 1
fi
echo "slow start: answered on port $port after $((SECONDS - started)) s"
"$here/ctl.sh" stop "$dir/run"

printf '#!/bin/sh\nexit 3\n' >"$dir/bin/node"
started=$SECONDS
if PATH="$dir/bin:$PATH" "$here/ctl.sh" start "$dir/run" 0 --quiet 2>"$dir/err"; then
  echo "ended start: reported as started" >&2
  exit 1
fi
grep -q "the service exited during start-up" "$dir/err" \
  || { echo "ended start: $(cat "$dir/err")" >&2; exit 1; }
echo "ended start: failed after $((SECONDS - started)) s"
