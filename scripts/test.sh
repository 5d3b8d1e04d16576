#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test in parallel.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

usage() {
  cat <<'EOF'
Usage: scripts/test.sh
Installs what is missing, builds every target into build/ (scripts/build.sh, which waits for
another build there, the run command's included) and runs every test with ctest, as many at once
as there are processors. ZTL_TEST_TIME_FACTOR stretches the tests' time limits on a busy machine
(see docs/testing.md). One test alone: cd build && ctest -R NAME.
EOF
}
case "${1-}" in
  '') ;;
  -h | --help) usage; exit 0 ;;
  *) echo "test: unknown option: $1" >&2; usage >&2; exit 2 ;;
esac

"$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure -j "$(nproc)"
