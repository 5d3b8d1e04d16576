#!/usr/bin/env bash
# Installs what is missing, then configures (once) and builds incrementally into build/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja "$@"
elif [ $# -gt 0 ]; then
  cmake "$root/build" "$@"
fi
cmake --build "$root/build" -j "$(nproc)"
