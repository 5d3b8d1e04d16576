#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program against the local service double.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting on the offscreen platform (nothing will be shown)"
  export QT_QPA_PLATFORM=offscreen
fi
exec "$root/build/zentaloop-desktop" "$@"
