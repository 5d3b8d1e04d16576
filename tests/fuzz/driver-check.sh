#!/usr/bin/env bash
# The plain fuzz driver's bounded run, on a target with a planted fault: it finds the fault,
# names the input and saves it where the message says, the saved input faults again on its
# own, a second run finds the same input, and the seed alone passes.
# Usage: driver-check.sh TARGET SEEDS_DIR
set -uo pipefail
target=$1 seeds=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$target" "$seeds" >/dev/null 2>&1 || fail "the seed alone faults"
first=$("$target" -runs=5000 -seed=1 "-artifact_prefix=$work/" "$seeds" 2>&1) \
  && fail "5000 inputs from -seed=1 did not reach the planted fault"
report=$(grep -a '^FAULT on input ' <<<"$first") || fail "no FAULT line: $(tail -n3 <<<"$first")"
echo "$report"
saved=${report#*, saved as }
saved=${saved%%; replay: *}
[ -f "$saved" ] || fail "the saved input $saved is not there"
[[ "$(head -c3 "$saved")" == "KO!" ]] || fail "the saved input is not the one that faults: $(head -c20 "$saved" | od -c | head -2)"
"$target" "$saved" >/dev/null 2>&1 && fail "the saved input does not fault on replay"
second=$("$target" -runs=5000 -seed=1 "-artifact_prefix=$work/again-" "$seeds" 2>&1)
again=$(grep -a '^FAULT on input ' <<<"$second" | sed 's/, saved as .*//')
[ "$again" = "${report%%, saved as *}" ] || fail "a second run differs: $again"
echo "fuzz driver: the bounded run finds, names and saves the fault, the same each time"
