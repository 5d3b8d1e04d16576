#!/usr/bin/env bash
# Fuzzes every target (or the ones named) for a while: builds them with clang and libFuzzer into
# build-fuzz/, then runs each from its seeds for the given number of seconds, a few at a time.
# New inputs are kept in build-fuzz/corpus/<target>/, faults in build-fuzz/artifacts/<target>/,
# each run's log in build-fuzz/logs/<target>.log; the last line of each log gives its figures.
# A target that faults is named with the input it saved, here and again at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
all=(fuzz_reply_classifier fuzz_push_frames fuzz_vcard fuzz_contacts_cache fuzz_stored_secrets
     fuzz_vm_records)

usage() {
  cat <<EOF
Usage: scripts/fuzz.sh [SECONDS per target, default 900] [TARGETS at once, default 3] [TARGET...]
Builds the fuzz targets with clang and libFuzzer into build-fuzz/ and fuzzes each from its seeds.
Targets: ${all[*]}
EOF
}
# Checked before anything is built: a mistyped target would otherwise show only after a build.
wrong() { echo "fuzz: $1" >&2; usage >&2; exit 2; }
for arg in "$@"; do
  case "$arg" in
    -h | --help) usage; exit 0 ;;
    -*) wrong "unknown option: $arg" ;;
  esac
done
seconds=${1:-900}
parallel=${2:-3}
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || wrong "seconds per target is not a whole number above 0: $seconds"
[[ "$parallel" =~ ^[1-9][0-9]*$ ]] || wrong "targets at once is not a whole number above 0: $parallel"
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
for target in "${targets[@]}"; do
  [[ " ${all[*]} " == *" $target "* ]] || wrong "no such target: $target"
done
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

"$root/scripts/setup.sh"
build="$root/build-fuzz"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DZTL_FUZZING=ON
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

seeds_of() {
  case "$1" in
    fuzz_vcard) echo "$root/tests/viewmodels/vcards" ;;
    *) echo "$root/tests/fuzz/seeds/${1#fuzz_}" ;;
  esac
}

mkdir -p "$build/logs"
rm -f "$build"/logs/*.fault
run() {
  local target=$1 rc=0 inputs saved
  local log="$build/logs/$target.log"
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target"
  QT_QPA_PLATFORM=offscreen "$build/tests/fuzz/$target" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target/" \
    "$build/corpus/$target" "$(seeds_of "$target")" >"$log" 2>&1 || rc=$?
  inputs=$(grep -a -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
  if [ "$rc" -eq 0 ]; then
    echo "$target: no fault, ${inputs:-?} inputs in $seconds s"
    return 0
  fi
  # libFuzzer names the input it saved for the fault.
  saved=$(grep -a -o 'Test unit written to .*' "$log" | tail -n1 | sed 's/^Test unit written to //')
  if [ -n "$saved" ]; then
    echo "$target: FAULT after ${inputs:-?} inputs on the input saved as $saved" \
      "(replay: $build/tests/fuzz/$target $saved; log: $log)" | tee "$build/logs/$target.fault"
  else
    echo "$target: FAILED with exit $rc and no input saved (see $log)" | tee "$build/logs/$target.fault"
  fi
  return $rc
}

status=0
running=0
for target in "${targets[@]}"; do
  run "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
if [ "$status" -ne 0 ]; then
  echo
  echo "fuzz: $(cat "$build"/logs/*.fault 2>/dev/null | wc -l) of ${#targets[@]} targets faulted:"
  cat "$build"/logs/*.fault 2>/dev/null
fi
exit $status
