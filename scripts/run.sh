#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests), and starts it against the local
# service double (its demo account is printed on start) and the local SIP rig its accounts
# register with; both stop when the program ends. Every option is the program's: the command
# line is checked against app/command-line-options.txt before anything is installed, built or
# started; `--help` prints them, `--version` only the program's version.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="$root/build/zentaloop-desktop"
options="$root/app/command-line-options.txt"

usage() {
  cat <<'EOF'
Usage: scripts/run.sh [OPTION]...
Installs what is missing (scripts/setup.sh), builds the program alone into build/ (the first
build takes several minutes), and starts it against the local service double, whose demo
account it prints, and the local SIP rig; both stop when the program ends (close the window,
or Ctrl-C). A self-test runs without the window and prints its outcome. The options are the
program's:

EOF
  grep -v '^#' "$options"
}

refuse() {
  echo "run: $1" >&2
  echo "Usage: scripts/run.sh [OPTION]... (scripts/run.sh --help lists them)" >&2
  exit 2
}

# The options of the list by name, without dashes: 1 when one takes a value, 0 when not. Qt's
# own are apart: the program sets them aside wherever they stand before it reads its own.
declare -A own=() qt=()
section=own
while IFS= read -r line; do
  case "$line" in
    "Qt's"*) section=qt ;;
    "  -"*)
      read -r -a words <<<"$line"
      value=0
      names=()
      for word in "${words[@]}"; do
        case "$word" in
          -*=*) names+=("${word%%=*}=") ;;
          -*) names+=("${word%,}") ;;
          '<'*) value=1; break ;;
          *) break ;;
        esac
      done
      for name in "${names[@]}"; do
        name=${name#-}
        name=${name#-}
        if [ "$section" = qt ]; then qt[$name]=$value; else own[$name]=$value; fi
      done ;;
  esac
done <"$options"

# What an option of the program's own is: 1 (takes a value), 0 (does not) or nothing (unknown).
own_kind() { [ -n "$1" ] && echo "${own[$1]-}" || true; }

# The command line as the program reads it: what it would refuse is refused here, in its words,
# so that a typo costs no set-up, build or start of the local services. The names of the
# program's options given are left in `given`.
given=()
kept=()
arguments=("$@")
for ((i = 0; i < ${#arguments[@]}; i++)); do
  arg=${arguments[i]}
  name=
  case "$arg" in
    --?*) name=${arg#--} ;;
    -?*) name=${arg#-} ;;
  esac
  if [ -n "$name" ] && [ "${qt[$name]-}" = 1 ]; then
    ((i + 1 < ${#arguments[@]})) || refuse "Missing value after '$arg'."
    ((++i))
  elif [ -n "$name" ] && { [ "${qt[$name]-}" = 0 ] || { [[ "$name" == *=* ]] && [ -n "${qt[${name%%=*}=]-}" ]; }; }; then
    :
  else
    kept+=("$arg")
  fi
done
# As the program's parser: every unknown option is named, a value missing or given to a flag
# is said before them, and an argument standing alone only when nothing else is wrong.
unknown=()
value_error=
stray=
for ((i = 0; i < ${#kept[@]}; i++)); do
  arg=${kept[i]}
  case "$arg" in
    --)
      ((i + 1 == ${#kept[@]})) || stray=${stray:-${kept[i + 1]}}
      break ;;
    --*)
      name=${arg#--}
      name=${name%%=*}
      case "$(own_kind "$name")" in
        1) if [[ "$arg" != *=* ]]; then
             if ((i + 1 < ${#kept[@]})); then ((++i)); else value_error="Missing value after '$arg'."; fi
           fi
           given+=("$name") ;;
        0) [[ "$arg" != *=* ]] || value_error="Unexpected value after '--$name'."
           given+=("$name") ;;
        *) unknown+=("$name") ;;
      esac ;;
    -?*)
      # Short options, one or several after one dash; one that takes a value takes the rest.
      letters=${arg#-}
      for ((j = 0; j < ${#letters}; j++)); do
        name=${letters:j:1}
        case "$(own_kind "$name")" in
          0) given+=("$name") ;;
          1) given+=("$name")
             if ((j + 1 == ${#letters})); then
               if ((i + 1 < ${#kept[@]})); then ((++i)); else value_error="Missing value after '-$name'."; fi
             fi
             break ;;
          *) unknown+=("$name") ;;
        esac
      done ;;
    *) stray=${stray:-$arg} ;;
  esac
done
[ -z "$value_error" ] || refuse "$value_error"
if [ ${#unknown[@]} = 1 ]; then
  refuse "Unknown option '${unknown[0]}'."
elif [ ${#unknown[@]} -gt 1 ]; then
  refuse "Unknown options: $(IFS=,; echo "${unknown[*]}" | sed 's/,/, /g')."
fi
[ -z "$stray" ] || refuse "Unexpected argument '$stray'."

# The program's own order: its version before its help, both before any mode.
is_given() { [[ " ${given[*]} " == *" $1 "* ]]; }
prints_only=0
self_test=
if is_given v || is_given version; then
  prints_only=1
elif is_given h || is_given help || is_given help-all; then
  usage
  exit 0
else
  for mode in sip-test auth-test history-test; do
    if is_given "$mode"; then self_test=$mode; break; fi
  done
fi

# The double and the rig bind fixed ports of this machine's network, whichever checkout starts
# them: one run command per machine. The lock is taken before anything else, so a second run
# changes nothing of the first one's (its build, its double, its rig). Children do not inherit it
# (9<&-), so it goes with this script.
lock=${ZTL_RUN_LOCK:-}
if [ -z "$lock" ]; then
  lock=/tmp/zentaloop-run.lock
  [ -d /run/lock ] && [ -w /run/lock ] && lock=/run/lock/zentaloop-run.lock
fi
[ -e "$lock" ] || (umask 022 && : >>"$lock") 2>/dev/null || true
if ! exec 9<"$lock"; then
  echo "run: cannot open the run lock $lock" >&2
  exit 1
fi
if ! flock -n 9; then
  if [ "$prints_only" = 1 ] && [ -x "$program" ]; then
    # Another run uses this build: the version comes from it as it is.
    exec 9<&- "$program" "$@"
  fi
  echo "run: another run command is running on this machine ($(cat "$lock" 2>/dev/null || true)); it holds $lock — stop it first" >&2
  exit 1
fi
echo "pid $$ in $root" 2>/dev/null >"$lock" || true

# Only the program: the double and the rig are scripts, the test CA is made when build/ is
# configured. The tests and benchmarks are the test command's to build.
if [ "$prints_only" = 1 ]; then
  "$root/scripts/build.sh" --target zentaloop-desktop >&2 9<&-
  exec 9<&- "$program" "$@"
fi
"$root/scripts/build.sh" --target zentaloop-desktop 9<&-

run="$root/build/run-local"
mkdir -p "$run"
export ZTL_TEST_PKI="$root/build/test-pki"
stop_local() {
  "$root/tests/siprig/rig.sh" stop "$run/rig" >/dev/null 2>&1 9<&- || true
  "$root/tests/service/ctl.sh" stop "$run/service" 9<&-
}
trap stop_local EXIT
"$root/tests/service/ctl.sh" start "$run/service" 8443 --demo --quiet >/dev/null 9<&-
"$root/tests/siprig/rig.sh" stop "$run/rig" >/dev/null 2>&1 9<&- || true
"$root/tests/siprig/rig.sh" start "$run/rig" >"$run/rig.start.log" 2>&1 9<&- \
  || echo "run: the local SIP rig did not start (see $run/rig.start.log); calls will not register"
grep -m1 '^demo account:' "$run/service/service.log" || true

# A self-test needs no display (the program runs it on the offscreen platform); its progress goes
# to the program's log, not to the terminal: its lines of this run are shown once it ends, with
# its outcome, and, as on the program's standard error, which a desktop's journal may keep after
# a sign-out wiped the log, with every e-mail address written "<address>". The auth-test starts
# a new log (a file of its own).
log="${XDG_DATA_HOME:-$HOME/.local/share}/Zentaloop/zentaloop-desktop/logs/app.log"
log_file() { stat -c '%i %s' "$log" 2>/dev/null || echo '- 0'; }
read -r inode size < <(log_file)
if [ -z "$self_test" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; starting on the offscreen platform (nothing will be shown)"
  export QT_QPA_PLATFORM=offscreen
fi
status=0
"$program" "$@" 9<&- || status=$?
if [ -n "$self_test" ]; then
  read -r inode_after _ < <(log_file)
  [ "$inode_after" = "$inode" ] || size=0
  tail -c +$((size + 1)) "$log" 2>/dev/null | grep -F "[$self_test]" \
    | sed -E "s/[^][:space:]\"'<>(),;:[]+@[^][:space:]\"'<>(),;:[@]+/<address>/g" || true
  case "$status" in
    0) echo "run: the $self_test reached its goal (status 0)" ;;
    1) echo "run: the $self_test did not reach its goal (status 1); the program's log: $log" ;;
    *) echo "run: the $self_test ended with status $status" ;;
  esac
fi
exit "$status"
