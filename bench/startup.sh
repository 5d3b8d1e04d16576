#!/usr/bin/env bash
# Start-up benchmark: the program against a bare Qt Quick window built with it, in one run.
# Each is started RUNS times, alternately, each time with a fresh settings store, on a private
# Xvfb display inside a network namespace of its own (the program binds the SIP port). Prints
# for both: the median time from start until the window is mapped and until it first shows
# more than one colour (seen from the X server by build/bench/first_paint_watch, which costs
# the measured program nothing), the CPU time used by then (steadier than the clock when the
# machine is busy), and the program/bare ratios; then, of the last run of each,
# RSS and PSS after SETTLE seconds, and over IDLE seconds the CPU used and the wake-ups per
# second (context switches of all threads, from /proc). Another program can stand in for the
# default one. It prints numbers; it neither passes nor fails.
#
#   bench/startup.sh [-n RUNS] [--settle SECONDS] [--idle SECONDS] [--build DIR] [-- COMMAND ARGS...]
#
# Defaults: 5 runs, 5 s settling, 30 s idle, build/, command build/zentaloop-desktop.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=5 settle=5 idle=30 build=$root/build
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || set -- "$build/zentaloop-desktop"
watch=$build/bench/first_paint_watch
bare=$build/bench/bare_window
for tool in Xvfb xdpyinfo "$watch" "$bare" "$1"; do
  command -v "$tool" >/dev/null || { echo "startup: $tool missing (scripts/build.sh builds it)"; exit 1; }
done
if [ -z "${ZTL_BENCH_PRIVATE_NET:-}" ] && unshare -n true 2>/dev/null; then
  ZTL_BENCH_PRIVATE_NET=1 exec "$root/tests/sip/in-private-net.sh" "$0" -n "$runs" \
    --settle "$settle" --idle "$idle" --build "$build" -- "$@"
fi

work=$(mktemp -d)
display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
declare -A pid=() watcher=()
stop() { # name
  if [ -n "${pid[$1]:-}" ]; then
    kill "${pid[$1]}" 2>/dev/null || true
    wait "${watcher[$1]}" 2>/dev/null || true
  fi
  pid[$1]='' watcher[$1]=''
}
cleanup() {
  stop app; stop bare
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
unset QT_QPA_PLATFORM

declare -A mapped=() painted=() cpu=()
# Starts one of the two with a fresh home and waits, without polling, for its first paint.
launch() { # name run command...
  local name=$1 run=$2; shift 2
  local home=$work/home-$name-$run line
  mkdir -p "$home"/{config,data,cache,runtime}; chmod 700 "$home/runtime"
  mkfifo "$work/result"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/runtime "$watch" --log "$work/$name-$run.log" -- "$@" >"$work/result" &
  watcher[$name]=$!
  read -r line <"$work/result"
  rm -f "$work/result"
  case $line in
    pid=*) ;;
    *) echo "startup: $name: ${line:-the watcher failed} (its output below)"; cat "$work/$name-$run.log"; exit 1 ;;
  esac
  line=${line#pid=}; pid[$name]=${line%% *}
  line=${line#* mapped_ms=}; mapped[$name]+="${line%% *} "
  line=${line#* painted_ms=}; painted[$name]+="${line%% *} "
  cpu[$name]+="${line#* cpu_ms=} "
}

for run in $(seq "$runs"); do
  # Alternate which starts first, so that neither always meets the same machine load.
  if [ $(( run % 2 )) -eq 1 ]; then order='app bare'; else order='bare app'; fi
  for name in $order; do
    if [ "$name" = app ]; then launch app "$run" "$@"; else launch bare "$run" "$bare"; fi
    if [ "$run" -lt "$runs" ]; then stop "$name"; fi
  done
done

median() { printf '%s\n' $1 | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }
kib() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$2/smaps_rollup"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n }'; }

echo "command: $*"
echo "baseline: $bare (Window with one Text)"
echo "runs: $runs each, alternating, median in ms (every run listed)"
for name in app bare; do
  printf '  %-4s mapped %5d  painted %5d  CPU to paint %5d   (painted: %s)\n' "$name" \
    "$(median "${mapped[$name]}")" "$(median "${painted[$name]}")" "$(median "${cpu[$name]}")" \
    "${painted[$name]% }"
done
awk -v a="$(median "${painted[app]}")" -v b="$(median "${painted[bare]}")" \
  -v c="$(median "${cpu[app]}")" -v d="$(median "${cpu[bare]}")" \
  'BEGIN { printf "program / bare: first paint %.2f, CPU to first paint %.2f\n", a / b, c / d }'

sleep "$settle"
for name in app bare; do
  printf '  %-4s after %d s: RSS %6d KiB, PSS %6d KiB\n' "$name" "$settle" \
    "$(kib Rss "${pid[$name]}")" "$(kib Pss "${pid[$name]}")"
done
declare -A ticks=() woken=()
for name in app bare; do ticks[$name]=$(cpu_ticks "${pid[$name]}"); woken[$name]=$(switches "${pid[$name]}"); done
sleep "$idle"
hz=$(getconf CLK_TCK)
for name in app bare; do
  awk -v n="$name" -v t=$(( $(cpu_ticks "${pid[$name]}") - ticks[$name] )) \
    -v w=$(( $(switches "${pid[$name]}") - woken[$name] )) -v hz="$hz" -v s="$idle" \
    'BEGIN { printf "  %-4s idle %d s: CPU %.2f s (%.2f %% of one core), %.1f wake-ups/s\n", n, s, t / hz, 100 * t / hz / s, w / s }'
done
