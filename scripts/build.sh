#!/usr/bin/env bash
# Installs what is missing, then configures (once) and builds incrementally into build/:
# everything, or only the targets named. One build at a time in build/: a second one (the run
# command's and the test command's alike) waits for the first.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

usage() {
  cat <<'EOF'
Usage: scripts/build.sh [--target NAME]... [-DVAR=VALUE | -UVAR]...
Installs what is missing (scripts/setup.sh), configures build/ with Ninja the first time and
builds it: every target, or only those named with --target. -D and -U set or unset cache
variables of the configuration (see docs/deployment.md); given later, they change it.
EOF
}

targets=()
cache_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) usage; exit 0 ;;
    --target)
      [ $# -ge 2 ] && [ -n "$2" ] || { echo "build: --target needs a target name" >&2; usage >&2; exit 2; }
      targets+=(--target "$2"); shift ;;
    -D?* | -U?*) cache_args+=("$1") ;;
    *) echo "build: unknown option: $1" >&2; usage >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/setup.sh"
mkdir -p "$build"
# Two builds in one folder would write the same files at once. The lock goes with this script;
# nothing it starts outlives it.
exec 8>>"$build/.build.lock"
if ! flock -n 8; then
  echo "build: another build is running in $build; waiting for it to end" >&2
  flock 8
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja "${cache_args[@]}"
elif [ ${#cache_args[@]} -gt 0 ]; then
  cmake "$build" "${cache_args[@]}"
fi
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
