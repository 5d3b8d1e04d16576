#!/usr/bin/env bash
# The commands under scripts/ in a copy of the tree, against stand-ins for every tool they start
# (cmake, ctest, apt-get, npm, ImageMagick...), each of which notes its call: every command
# answers --help with its usage and status 0, and a wrong option or argument with its usage and
# status 2, and then starts nothing and changes no file; the package check installs only what is
# missing, and waits while another package manager holds apt's lock; the mutation check leaves out the window's end-to-end tests unless asked; the build
# command builds only the targets it is given, and one build at a time in build/; the test
# command builds everything.
# (The run command has its own check, run-command-check.sh.)
# Usage: script-commands-check.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
holder=
builder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
  [ -n "$builder" ] && kill "$builder" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

tree="$work/tree"
calls="$work/calls"
mkdir -p "$tree/tests/service" "$work/bin"
cp -r "$source_dir/scripts" "$source_dir/qml" "$tree/"
cp "$source_dir/tests/service/package.json" "$source_dir/tests/service/package-lock.json" \
  "$tree/tests/service/"
export CALLS="$calls"
. "$(dirname "${BASH_SOURCE[0]}")/stand-ins.sh"
for tool in cmake ctest ninja apt-get npm convert clang++; do
  stand_in "$work/bin/$tool" "$tool"
done
# A node recent enough and packages all installed, so a command that ran on would reach the
# tools above.
stand_in "$work/bin/node" node 'echo v20.0.0'
stand_in "$work/bin/dpkg-query" dpkg-query \
  'for a in "$@"; do case "$a" in -*) ;; *) echo "$a installed" ;; esac; done'
export PATH="$work/bin:$PATH"

# Every path with its type, size and time of last change: a file written again shows.
snapshot() { (cd "$tree" && find . -printf '%p %y %s %T@\n' | sort); }

before=$(snapshot)
while read -r script rest; do
  args=${rest% *} expected_status=${rest##* }
  rm -f "$calls"
  status=0
  out=$("$tree/scripts/$script" $args 2>&1) || status=$?
  what="scripts/$script $args"
  [ "$status" = "$expected_status" ] || fail "$what exits $status, not $expected_status: $out"
  name=${script%.*}
  grep -qiE "^usage: (scripts/)?$name" <<<"$out" || fail "$what gives no usage: $out"
  expect_calls "$what" ""
  [ "$(snapshot)" = "$before" ] || fail "$what changed the tree: $(diff <(echo "$before") <(snapshot) | head -5)"
done <<'EOF'
build.sh --help 0
build.sh -h 0
build.sh --bogus 2
build.sh --target 2
build.sh build 2
test.sh --help 0
test.sh --bogus 2
test.sh -R 2
setup.sh --help 0
setup.sh --bogus 2
fuzz.sh --help 0
fuzz.sh --bogus 2
fuzz.sh 10 --help 0
fuzz.sh soon 2
fuzz.sh 10 0 2
fuzz.sh 10 2 fuzz_no_such_target 2
asan.sh --help 0
asan.sh --bogus 2
asan.sh --starts 2
asan.sh --starts many 2
asan.sh tst_a tst_b 2
logo-sizes.sh --help 0
logo-sizes.sh --bogus 2
mutation-check.py --help 0
mutation-check.py --bogus 2
mutation-check.py --only 99999 2
mutation-check.py --only 2,abc 2
EOF

# The package check: a machine that has everything is left as it is; a missing package is
# installed; the double's npm packages are installed once, then again only when their lock
# changes.
stand_in "$work/bin/npm" npm 'mkdir -p node_modules'
rm -f "$calls"
"$tree/scripts/setup.sh" >/dev/null 2>&1 || fail "a first set-up fails"
expect_calls "a first set-up" "node --version
dpkg-query -W -f=\${Package} \${db:Status-Status}\n $(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$tree"/scripts/packages/*.txt | tr -d ' \t' | sort -u | tr '\n' ' ' | sed 's/ $//')
npm ci --no-audit --no-fund --loglevel=error"
rm -f "$calls"
"$tree/scripts/setup.sh" >/dev/null 2>&1 || fail "a second set-up fails"
[ "$(grep -c '^apt-get\|^npm' "$calls")" = 0 ] || fail "a set-up with nothing missing installs something"
stand_in "$work/bin/dpkg-query" dpkg-query \
  'for a in "$@"; do case "$a" in -*) ;; xvfb) echo "$a not-installed" ;; *) echo "$a installed" ;; esac; done'
echo '{}' >>"$tree/tests/service/package-lock.json"
rm -f "$calls"
"$tree/scripts/setup.sh" >/dev/null 2>&1 || fail "a set-up with a package missing fails"
grep -q '^apt-get install -y -qq --no-install-recommends xvfb$' "$calls" \
  || fail "a missing package is not installed, or not alone"
grep -q '^npm ci' "$calls" || fail "a changed npm lock is not installed again"

# Another package manager holds apt's lock (a lock file of the stand-in's own, never the
# machine's): apt-get refuses at once, as apt does; the set-up says it waits, tries again, and
# installs once the lock is free. Any other refusal of apt ends the set-up with apt's word.
apt_lock="$work/apt.lock"
: >"$apt_lock"
stand_in "$work/bin/apt-get" apt-get "
flock -n '$apt_lock' true || { echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)' >&2; exit 100; }"
bash -c 'exec 8<"$0"; flock 8; exec sleep 600' "$apt_lock" &
holder=$!
for _ in $(seq 100); do flock -n "$apt_lock" true || break; sleep 0.1; done
echo '{}' >>"$tree/tests/service/package-lock.json"
rm -f "$calls"
"$tree/scripts/setup.sh" >"$work/setup.out" 2>&1 &
builder=$!
for _ in $(seq 100); do grep -q "waiting" "$work/setup.out" && break; sleep 0.1; done
sleep 3
kill -0 "$builder" 2>/dev/null || fail "a set-up does not wait for apt's lock: $(cat "$work/setup.out")"
grep -qx "setup: waiting for another package manager… (Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get))" \
  "$work/setup.out" || fail "a set-up waiting for apt's lock does not say so: $(cat "$work/setup.out")"
grep -q '^npm' "$calls" && fail "a set-up goes on while apt's lock is held"
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=
wait "$builder" || fail "a set-up fails once apt's lock is free: $(cat "$work/setup.out")"
builder=
[ "$(grep -c 'waiting for another package manager' "$work/setup.out")" = 1 ] \
  || fail "the wait for apt's lock is said more than once: $(cat "$work/setup.out")"
grep -q '^E: Could not get lock' "$work/setup.out" && fail "apt's refusals while waiting are shown: $(cat "$work/setup.out")"
grep -q '^apt-get install -y -qq --no-install-recommends xvfb$' "$calls" \
  || fail "the package is not installed once apt's lock is free"
grep -q '^npm ci' "$calls" || fail "the set-up does not go on once apt's lock is free"
stand_in "$work/bin/apt-get" apt-get "echo 'E: Unable to locate package xvfb' >&2; exit 100"
rm -f "$calls"
status=0
out=$("$tree/scripts/setup.sh" 2>&1) || status=$?
[ "$status" = 100 ] || fail "apt's refusal ends the set-up with $status, not apt's 100: $out"
[[ "$out" == *"E: Unable to locate package xvfb"* ]] || fail "apt's refusal is not shown: $out"
[ "$(grep -c '^apt-get' "$calls")" = 1 ] || fail "apt-get is tried again after a refusal that is no lock's"

# The mutation check leaves out the window's end-to-end tests unless asked: a fault only they
# name is left out, and a fault they name with others is checked by the others.
cat >"$tree/scripts/mutations/zz_window_probe.py" <<'PROBE'
FAULTS = [
    ("probe named with the window tests alone", "scripts/test.sh", r"ctest --output", "ctest  --output",
     ["e2e_session", "e2e_accessibility"]),
    ("probe named with a window test and another", "scripts/test.sh", r"ctest --output", "ctest  --output",
     ["e2e_session", "run_command"]),
]
PROBE
listed=$(python3 "$tree/scripts/mutation-check.py" --list)
grep -q "probe named with the window tests alone .* → left out (--with-e2e)$" <<<"$listed" \
  || fail "a fault only the window tests name is not left out: $(grep "probe named" <<<"$listed")"
grep -q "probe named with a window test and another .* → run_command$" <<<"$listed" \
  || fail "a window test is not left out of a fault's tests: $(grep "probe named" <<<"$listed")"
listed=$(python3 "$tree/scripts/mutation-check.py" --list --with-e2e)
grep -q "probe named with the window tests alone .* → e2e_session, e2e_accessibility$" <<<"$listed" \
  || fail "--with-e2e does not run the window tests: $(grep "probe named" <<<"$listed")"
rm "$tree/scripts/mutations/zz_window_probe.py"

# From here the package check is a stand-in too: only what the build does is noted.
stand_in "$tree/scripts/setup.sh" setup
jobs=$(nproc)
build="$tree/build"

rm -f "$calls"
"$tree/scripts/build.sh" >/dev/null 2>&1 || fail "a first build fails"
expect_calls "a first build" "setup 
cmake -S $tree -B $build -G Ninja
cmake --build $build -j $jobs"

: >"$build/CMakeCache.txt"
rm -f "$calls"
"$tree/scripts/build.sh" --target zentaloop-desktop -DZTL_API_URL=https://localhost:9443 \
  --target bare_window -UZTL_STUN_HOST >/dev/null 2>&1 || fail "a build of two targets fails"
expect_calls "a build of two targets with cache settings" "setup 
cmake $build -DZTL_API_URL=https://localhost:9443 -UZTL_STUN_HOST
cmake --build $build -j $jobs --target zentaloop-desktop --target bare_window"

rm -f "$calls"
"$tree/scripts/test.sh" >/dev/null 2>&1 || fail "the test command fails"
expect_calls "the test command" "setup 
cmake --build $build -j $jobs
ctest --output-on-failure -j $jobs"

# Another build holds build/ (a process of its own, as the run command's build would): the next
# one waits for it, then builds.
bash -c 'exec 8>>"$0"; flock 8; exec sleep 600' "$build/.build.lock" &
holder=$!
for _ in $(seq 100); do flock -n "$build/.build.lock" true || break; sleep 0.1; done
rm -f "$calls"
"$tree/scripts/build.sh" --target zentaloop-desktop >"$work/waiting.out" 2>&1 &
builder=$!
for _ in $(seq 100); do grep -q "waiting" "$work/waiting.out" && break; sleep 0.1; done
grep -q "another build is running in $build" "$work/waiting.out" \
  || fail "a second build does not say it waits: $(cat "$work/waiting.out")"
sleep 1
expect_calls "a second build while the first runs" "setup "
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=
wait "$builder" || fail "the second build fails once the first ended: $(cat "$work/waiting.out")"
builder=
expect_calls "a second build after the first" "setup 
cmake --build $build -j $jobs --target zentaloop-desktop"
echo "script commands: all cases hold"
