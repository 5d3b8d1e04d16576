# Sourced by the command checks: stand-ins that note each call they get in $CALLS, and the
# checks of what was noted.

# stand_in PATH NAME [extra shell lines]: an executable at PATH that notes "NAME ARGS...".
stand_in() {
  printf '#!/usr/bin/env bash\necho "%s $*" >>"$CALLS"\n%s\n' "$2" "${3:-}" >"$1"
  chmod +x "$1"
}

fail() { echo "FAIL: $*"; echo "--- calls:"; cat "$CALLS" 2>/dev/null; exit 1; }

# expect_calls WHAT EXPECTED: the calls noted since $CALLS was last removed, one a line.
expect_calls() {
  local seen
  seen=$(cat "$CALLS" 2>/dev/null || true)
  [ "$seen" = "$2" ] || fail "$1: expected calls
$2
--- seen:
$seen"
}
