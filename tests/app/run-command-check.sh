#!/usr/bin/env bash
# The run command against stand-ins for cmake, the package check, the service double, the SIP rig
# and the program, each of which notes its call: a run builds the program and nothing else (the
# tests and benchmarks are the test command's), a second run changes nothing of the first one's,
# its help and a wrong command line are answered before anything is installed, built or started
# (also on a fresh clone, without build/), the version starts nothing but the program, a
# self-test's outcome is shown, and a run holds the machine-wide lock while the program runs
# without handing it to what it starts.
# Given the build folder (a Ninja one), it also checks that nothing of the tests or benchmarks
# goes into the program's build, and that the run command's list of the program's options is the
# program's: its help word for word, and every command line refused or taken alike.
# Usage: run-command-check.sh SOURCE_DIR [BUILD_DIR]
set -euo pipefail
source_dir=$1
build_dir=${2:-}
work=$(mktemp -d)
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tree="$work/tree"
calls="$work/calls"
mkdir -p "$tree/scripts" "$tree/app" "$tree/tests/service" "$tree/tests/siprig" "$tree/build" "$work/bin"
cp "$source_dir/scripts/run.sh" "$source_dir/scripts/build.sh" "$tree/scripts/"
cp "$source_dir/app/command-line-options.txt" "$tree/app/"
: >"$tree/build/CMakeCache.txt"
export ZTL_RUN_LOCK="$work/run.lock" CALLS="$calls" XDG_DATA_HOME="$work/data"
. "$(dirname "${BASH_SOURCE[0]}")/stand-ins.sh"
stand_in "$work/bin/cmake" cmake
export PATH="$work/bin:$PATH"
stand_in "$tree/scripts/setup.sh" setup
stand_in "$tree/tests/service/ctl.sh" service 'case "$1" in start) mkdir -p "$2"; : >"$2/service.log";; esac'
stand_in "$tree/tests/siprig/rig.sh" rig
# The program says whether the lock is held meanwhile, and whether it was handed the lock's
# descriptor.
stand_in "$tree/build/zentaloop-desktop" program '
if flock -n "$ZTL_RUN_LOCK" true; then echo "lock free" >>"$CALLS"; else echo "lock held" >>"$CALLS"; fi
[ -e /proc/self/fd/9 ] && echo "program inherited fd 9" >>"$CALLS"
[ "$1" != --sip-test ] || { mkdir -p "$XDG_DATA_HOME/Zentaloop/zentaloop-desktop/logs"
  echo "INF [default] [sip-test] registration state -> Registered for \"1000@rig.test\" (sip:1000@rig.test)" >>"$XDG_DATA_HOME/Zentaloop/zentaloop-desktop/logs/app.log"; }
echo "zentaloop-desktop 0.1.0"'
build="setup 
cmake --build $tree/build -j $(nproc) --target zentaloop-desktop"

# A fresh clone: no build/, and a set-up and build that must not be reached.
fresh="$work/fresh"
mkdir -p "$fresh/scripts" "$fresh/app"
cp "$source_dir/scripts/run.sh" "$fresh/scripts/"
cp "$source_dir/app/command-line-options.txt" "$fresh/app/"
stand_in "$fresh/scripts/setup.sh" setup 'exit 1'
stand_in "$fresh/scripts/build.sh" build 'exit 1'

# The run command's help: its own usage and the program's options, from the list.
for arg in --help -h --help-all "--sip-test --help" "--email --version -h"; do
  rm -f "$calls"
  out=$("$fresh/scripts/run.sh" $arg 2>&1) || fail "$arg on a fresh clone: $out"
  [[ "$out" == "Usage: scripts/run.sh [OPTION]..."* ]] || fail "$arg on a fresh clone gives no usage: $out"
  [[ "$out" == *"  --sip-pass <pass>"*"  -platform <platformName[:options]>"* ]] \
    || fail "$arg on a fresh clone does not list the options: $out"
  expect_calls "$arg on a fresh clone" ""
  [ ! -e "$fresh/build" ] || fail "$arg on a fresh clone made build/"
done

# A wrong command line: refused in the program's words, status 2, before anything is done.
while IFS='|' read -r args error; do
  rm -f "$calls"
  status=0
  out=$(eval "\"\$fresh/scripts/run.sh\" $args" 2>&1) || status=$?
  [ "$status" = 2 ] || fail "run.sh $args on a fresh clone exits $status, not 2: $out"
  [ "$(head -1 <<<"$out")" = "run: $error" ] || fail "run.sh $args on a fresh clone says: $out"
  expect_calls "run.sh $args on a fresh clone" ""
  [ ! -e "$fresh/build" ] || fail "run.sh $args on a fresh clone made build/"
done <<'EOF'
--bogus|Unknown option 'bogus'.
--sip-test --sip-usr 1000|Unknown option 'sip-usr'.
--auth-test --email a@b.test --pass|Missing value after '--pass'.
--sip-test 1000|Unexpected argument '1000'.
-platform|Missing value after '-platform'.
--version=1|Unexpected value after '--version'.
EOF


# Another run holds the lock (a process of its own, as a run command from any checkout would).
: >>"$ZTL_RUN_LOCK"
bash -c 'exec 8<"$0"; flock 8; exec sleep 600' "$ZTL_RUN_LOCK" &
holder=$!
for _ in $(seq 100); do flock -n "$ZTL_RUN_LOCK" true || break; sleep 0.1; done

rm -f "$calls"
status=0
out=$("$tree/scripts/run.sh" --auth-test --email a@b.test --pass - 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "a second run exits 0"
[[ "$out" == *"another run command is running on this machine"* ]] || fail "a second run does not say why: $out"
[[ "$out" == *"$ZTL_RUN_LOCK"* ]] || fail "a second run does not name the lock: $out"
expect_calls "a second run" ""

rm -f "$calls"
out=$("$tree/scripts/run.sh" --version 2>&1) || fail "--version while another run runs: $out"
[ "$out" = "zentaloop-desktop 0.1.0" ] || fail "--version while another run runs printed: $out"
expect_calls "--version while another run runs" "program --version
lock held"
rm -f "$calls"
out=$("$tree/scripts/run.sh" --help 2>&1) || fail "--help while another run runs: $out"
[[ "$out" == "Usage: scripts/run.sh"* ]] || fail "--help while another run runs printed: $out"
expect_calls "--help while another run runs" ""

kill "$holder"
wait "$holder" 2>/dev/null || true
holder=

rm -f "$calls"
out=$("$tree/scripts/run.sh" --version 2>&1) || fail "--version: $out"
expect_calls "--version" "$build
program --version
lock free"

rm -f "$calls"
out=$(DISPLAY= WAYLAND_DISPLAY= "$tree/scripts/run.sh" --sip-test --sip-wait 3 2>&1) || fail "a run fails: $out"
[[ "$out" == *"[sip-test] registration state -> Registered for \"<address>\" (sip:<address>)"*"run: the sip-test reached its goal (status 0)" ]] \
  || fail "a self-test's outcome is not shown: $out"
[[ "$out" != *"display"* ]] || fail "a self-test is said to need a display: $out"
expect_calls "a run" "$build
service start $tree/build/run-local/service 8443 --demo --quiet
rig stop $tree/build/run-local/rig
rig start $tree/build/run-local/rig
program --sip-test --sip-wait 3
lock held
rig stop $tree/build/run-local/rig
service stop $tree/build/run-local/service"
flock -n "$ZTL_RUN_LOCK" true || fail "the lock outlives the run"

rm -f "$calls"
status=0
"$tree/scripts/run.sh" --bogus >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "a wrong option through the run command exits $status, not the program's 2"
expect_calls "a wrong option on a built tree" ""

if [ -n "$build_dir" ] && [ -f "$build_dir/build.ninja" ]; then
  strays=$(ninja -C "$build_dir" -t inputs zentaloop-desktop | sed -e "s|^'||" -e "s|^$source_dir/||" \
    | grep -E '^(tests|bench)/' || true)
  [ -z "$strays" ] || fail "the program's build takes in tests or benchmarks: $(head -3 <<<"$strays")"
fi
# The list is the program's: its help word for word, then every command line refused by one in
# the same words and taken by the other (each with --version, which the stand-in prints), Qt's
# own options each without and with its value.
if [ -n "$build_dir" ]; then
  real="$build_dir/zentaloop-desktop"
  [ -x "$real" ] || fail "no program in $build_dir to check the list of its options against"
  listed=$(sed -n "/^Options:/,/^\$/p" "$source_dir/app/command-line-options.txt" | sed '$d')
  help=$(QT_QPA_PLATFORM=offscreen "$real" --help | sed -n '/^Options:/,$p')
  [ "$listed" = "$help" ] || fail "app/command-line-options.txt is not the program's help: $(diff <(echo "$listed") <(echo "$help"))"
  for name in $(QT_QPA_PLATFORM=offscreen "$real" --help-all | sed -n 's/^  --\([a-z-]*\).*/\1/p'); do
    grep -qE "^  (-[a-z], )?--?$name([ =,]|\$)" "$source_dir/app/command-line-options.txt" \
      || fail "the program's option --$name is not in app/command-line-options.txt"
  done
  mapfile -t lines <<'EOF'
--bogus --other -x stray
-hx
--email=x --sip-test --
-- x
--help=3
-
--=x
--sip-test --email --help extra
--email a --bogus -reverse --sip-wait
--pass=- --call=1001 -nograb --dograb -title x --name y
-qmljsdebugger=port:1 -qmljsdebugger
-?
x -- --y
EOF
  # Each of Qt's options alone (a value missing is said at the end only), then all of them at
  # once, with their values, every other one with two dashes.
  all=
  while read -r name value; do
    lines+=("-$name")
    [[ "$value" != =* ]] || { all+=" -$name=port:3768"; continue; }
    all+=" $( ((${#lines[@]} % 2)) || echo -)-$name${value:+ offscreen}"
  done < <(sed -n "/^Qt's own/,\$s/^  -\([a-z]*\)\(=\)\{0,1\} *\(<\)\{0,1\}.*/\1 \2\3/p" "$source_dir/app/command-line-options.txt")
  lines+=("$all")
  # The program's answers come at once, side by side; the run command's one after another, as
  # each takes the run lock.
  for n in "${!lines[@]}"; do
    eval "args=(${lines[n]})"
    { QT_QPA_PLATFORM=offscreen "$real" --version "${args[@]}" >"$work/program.$n" 2>&1 && echo taken >"$work/program.$n"; } &
  done
  wait
  for n in "${!lines[@]}"; do
    eval "args=(${lines[n]})"
    ran=$("$tree/scripts/run.sh" --version "${args[@]}" 2>&1) && ran="taken" || true
    ran=$(sed -n '1s/^run: //p' <<<"$ran")
    program=$(sed -n 's/^zentaloop-desktop: //p' "$work/program.$n" | head -1)
    [ "$ran" = "$program" ] || fail "--version ${lines[n]}: the run command says \"$ran\", the program \"$program\""
  done
fi
echo "run command: all cases hold"
