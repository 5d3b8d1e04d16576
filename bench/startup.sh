#!/usr/bin/env bash
# Start-up benchmark: the program against a bare Qt Quick window built with it, in one run,
# with Qt Quick's default OpenGL renderer (Mesa's software rasteriser under Xvfb) and with its
# software renderer (QT_QUICK_BACKEND=software), whose figures are steadier and carry no GL
# driver. Each program is started RUNS times with each renderer, in turn, each time with a
# fresh settings store, on a private Xvfb display inside a network namespace of its own (the
# program binds the SIP port). Prints for each renderer and both programs: the median time
# from start until the window is mapped and until it first shows more than one colour (seen
# from the X server by build/bench/first_paint_watch, which costs the measured program
# nothing), the CPU time used by then (steadier than the clock when the machine is busy), and
# the program/bare ratios; where that time went, from marks that build/bench/libstartup_probe.so
# (preloaded) takes inside each program: shared objects loaded, the program's own objects, the
# SIP core's start, the QML engine and root document, and on to the first frame; then, of the
# last run of each, RSS and PSS after SETTLE seconds, and over IDLE seconds the CPU used and the
# wake-ups per second (context switches of all threads, from /proc). Another program can stand
# in for the default one. It prints numbers; it neither passes nor fails.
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
probe=$build/bench/libstartup_probe.so
for tool in Xvfb xdpyinfo "$watch" "$bare" "$probe" "$1"; do
  [ -e "$tool" ] || command -v "$tool" >/dev/null || { echo "startup: $tool missing (scripts/build.sh builds it)"; exit 1; }
done
if [ -z "${ZTL_BENCH_PRIVATE_NET:-}" ] && unshare -n true 2>/dev/null; then
  ZTL_BENCH_PRIVATE_NET=1 exec "$root/tests/sip/in-private-net.sh" "$0" -n "$runs" \
    --settle "$settle" --idle "$idle" --build "$build" -- "$@"
fi

work=$(mktemp -d)
# A private X display on the first free number: a number of our own choosing may be another
# run's display, which the programs would then be measured on.
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
# The programs measured: the program and the bare window, each with either renderer.
names='app-gl bare-gl app-sw bare-sw'
declare -A pid=() watcher=()
stop() { # name
  if [ -n "${pid[$1]:-}" ]; then
    kill "${pid[$1]}" 2>/dev/null || true
    wait "${watcher[$1]}" 2>/dev/null || true
  fi
  pid[$1]='' watcher[$1]=''
}
cleanup() {
  for name in $names; do stop "$name"; done
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "startup: Xvfb did not start (its log below)"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$work/display")
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
unset QT_QPA_PLATFORM

declare -A mapped=() painted=() cpu=()
# Starts one with a fresh home and waits, without polling, for its first paint.
launch() { # name run command...
  local name=$1 run=$2; shift 2
  local home=$work/home-$name-$run line backend=
  [ "${name#*-}" = sw ] && backend=software
  mkdir -p "$home"/{config,data,cache,runtime}; chmod 700 "$home/runtime"
  mkfifo "$work/result"
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/runtime "$watch" --log "$work/$name-$run.log" -- \
    env QT_QUICK_BACKEND=$backend LD_PRELOAD="$probe" STARTUP_PROBE_OUT="$work/marks-$name" \
    "$@" >"$work/result" &
  watcher[$name]=$!
  read -r line <"$work/result" || true
  rm -f "$work/result"
  case $line in
    pid=*) ;;
    *) echo "startup: $name: ${line:-the watcher failed} (its output below)"; cat "$work/$name-$run.log"; exit 1 ;;
  esac
  line=${line#pid=}; pid[$name]=${line%% *}
  line=${line#* mapped_ms=}; mapped[$name]+="${line%% *} "
  line=${line#* painted_ms=}; painted[$name]+="${line%% *} "
  cpu[$name]+="${line#* cpu_ms=} "
  # The probe's marks of this start, with the paint seen from outside.
  echo "painted_ms=${line%% *}" >>"$work/marks-$name"
}

for run in $(seq "$runs"); do
  # Rotate which starts first, so that none always meets the same machine load.
  order=$(printf '%s\n' $names | awk -v r="$run" '{ a[NR - 1] = $0 } END { for (i = 0; i < NR; i++) print a[(i + r) % NR] }')
  for name in $order; do
    if [ "${name%-*}" = app ]; then launch "$name" "$run" "$@"; else launch "$name" "$run" "$bare"; fi
    if [ "$run" -lt "$runs" ]; then stop "$name"; fi
  done
done

median() { printf '%s\n' $1 | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }
kib() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$2/smaps_rollup"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n }'; }
# The median of one probe mark over the starts of a program ("-" when it never got there).
mark() { # name key
  awk -v k="$2_ms" '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); if (kv[1] == k) print kv[2] } }' \
    "$work/marks-$1" | sort -n | awk '{ a[NR] = $1 } END { if (!NR) print "-"; else print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}

echo "command: $*"
echo "baseline: $bare (Window with one Text)"
echo "runs: $runs of each, in turn, median in ms (every run listed)"
for renderer in gl sw; do
  if [ $renderer = gl ]; then echo "renderer: OpenGL (default)"; else echo "renderer: software (QT_QUICK_BACKEND=software)"; fi
  for program in app bare; do
    name=$program-$renderer
    printf '  %-4s mapped %5d  painted %5d  CPU to paint %5d   (painted: %s)\n' "$program" \
      "$(median "${mapped[$name]}")" "$(median "${painted[$name]}")" "$(median "${cpu[$name]}")" \
      "${painted[$name]% }"
  done
  awk -v a="$(median "${painted[app-$renderer]}")" -v b="$(median "${painted[bare-$renderer]}")" \
    -v c="$(median "${cpu[app-$renderer]}")" -v d="$(median "${cpu[bare-$renderer]}")" \
    'BEGIN { printf "  program / bare: first paint %.2f, CPU to first paint %.2f\n", a / b, c / d }'
done

echo "exec -> first frame, medians of each mark in ms (the program's own steps between them):"
printf '  %-8s %9s %12s %10s %12s %8s %12s\n' "" libraries "own objects" "SIP start" "QML + Main" "to exec" "first frame"
for name in $names; do
  awk -v n="$name" -v main="$(mark "$name" main)" -v create="$(mark "$name" sip_create)" \
    -v started="$(mark "$name" sip_started)" -v engine="$(mark "$name" engine)" \
    -v loaded="$(mark "$name" loaded)" -v exec="$(mark "$name" exec)" \
    -v painted="$(mark "$name" painted)" 'BEGIN {
      sip = (create == "-" || started == "-") ? 0 : started - create
      printf "  %-8s %9.0f %12.0f %10s %12.0f %8.0f %12.0f\n", n, main, engine - main - sip,
             sip ? sprintf("%.0f", sip) : "-", loaded - engine, exec - loaded, painted - exec
    }'
done

sleep "$settle"
for name in $names; do
  printf '  %-8s after %d s: RSS %6d KiB, PSS %6d KiB\n' "$name" "$settle" \
    "$(kib Rss "${pid[$name]}")" "$(kib Pss "${pid[$name]}")"
done
declare -A ticks=() woken=()
for name in $names; do ticks[$name]=$(cpu_ticks "${pid[$name]}"); woken[$name]=$(switches "${pid[$name]}"); done
sleep "$idle"
hz=$(getconf CLK_TCK)
for name in $names; do
  awk -v n="$name" -v t=$(( $(cpu_ticks "${pid[$name]}") - ticks[$name] )) \
    -v w=$(( $(switches "${pid[$name]}") - woken[$name] )) -v hz="$hz" -v s="$idle" \
    'BEGIN { printf "  %-8s idle %d s: CPU %.2f s (%.2f %% of one core), %.1f wake-ups/s\n", n, s, t / hz, 100 * t / hz / s, w / s }'
done
