#!/usr/bin/env bash
# Start-up benchmark: starts a desktop program N times, each with a fresh settings store, on a
# private Xvfb display, and prints the median time from process start until its window is
# mapped and painted (seen from outside the process), then RSS and PSS after 5 s idle and the
# CPU used over 30 s idle (of the last run). Any other program can be measured the same way.
#
#   bench/startup.sh [-n RUNS] [-t TITLE_REGEX] [--idle SECONDS] [-- COMMAND ARGS...]
#
# Default command: build/zentaloop-desktop, window title "Zentaloop". It prints numbers; it
# neither passes nor fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=5 title='Zentaloop' idle=30
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    -t) title=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || set -- "$root/build/zentaloop-desktop"
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "startup: $tool missing (run scripts/setup.sh)"; exit 1; }
done

work=$(mktemp -d)
display=:$(( 90 + RANDOM % 400 ))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
unset QT_QPA_PLATFORM

now_ms() { date +%s%3N; }
kib() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$2/smaps_rollup"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

times=()
for run in $(seq "$runs"); do
  home="$work/home-$run"
  mkdir -p "$home"/{config,data,cache,runtime}; chmod 700 "$home/runtime"
  start=$(now_ms)
  HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/runtime "$@" >"$work/app-$run.log" 2>&1 &
  app=$!
  window=
  while [ -z "$window" ]; do
    kill -0 "$app" 2>/dev/null || { echo "startup: the program exited (see its output below)"; cat "$work/app-$run.log"; exit 1; }
    window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] || sleep 0.01
  done
  # Painted: the window's pixels are no longer one flat colour.
  while [ "$(import -window "$window" png:- 2>/dev/null | convert - -format %k info: 2>/dev/null || echo 0)" -le 1 ]; do
    sleep 0.01
  done
  times+=($(( $(now_ms) - start )))
  import -window "$window" "$work/last.png" 2>/dev/null || true
  if [ "$run" -lt "$runs" ]; then
    kill "$app"; wait "$app" 2>/dev/null || true; app=
  fi
done

median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }')
echo "command: $*"
echo "runs: $runs  window mapped and painted, ms: ${times[*]}  median: $median"
sleep 5
echo "after 5 s idle: RSS $(kib Rss "$app") KiB, PSS $(kib Pss "$app") KiB"
hz=$(getconf CLK_TCK)
before=$(cpu_ticks "$app"); sleep "$idle"; after=$(cpu_ticks "$app")
awk -v t=$(( after - before )) -v hz="$hz" -v s="$idle" \
  'BEGIN { printf "CPU over %d s idle: %.2f s (%.2f %% of one core)\n", s, t / hz, 100 * t / hz / s }'
if [ -n "${BENCH_SCREENSHOT:-}" ]; then cp "$work/last.png" "$BENCH_SCREENSHOT"; echo "screenshot: $BENCH_SCREENSHOT"; fi
