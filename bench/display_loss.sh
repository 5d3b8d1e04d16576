#!/usr/bin/env bash
# The display's loss, repeated: the window started on a private Xvfb, which is ended under it at
# a random moment between just after the start and a window long drawn, RUNS times with Qt
# Quick's default renderer (OpenGL, Mesa's software rasteriser) and RUNS times with its software
# renderer, while LOAD busy loops keep the machine loaded. Each start has a fresh home and runs
# in a network namespace of its own (the program binds the SIP port). Prints, per renderer, how
# the program ended: with status 1 and its message (in order), another status, or a signal.
#
#   bench/display_loss.sh [-n RUNS] [--load LOOPS] [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=50
load=3
build="$root/build"
while [ $# -gt 0 ]; do
  case "$1" in
    -h | --help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -n) runs=$2; shift ;;
    --load) load=$2; shift ;;
    --build) build=$2; shift ;;
    *) echo "display_loss: unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done
program="$build/zentaloop-desktop"
[ -x "$program" ] || { echo "display_loss: no program at $program" >&2; exit 2; }

if [ -z "${ZTL_DISPLAY_LOSS_INSIDE:-}" ]; then
  export ZTL_DISPLAY_LOSS_INSIDE=1
  exec "$root/tests/sip/in-private-net.sh" "$0" -n "$runs" --load "$load" --build "$build"
fi

work=$(mktemp -d)
loops=()
cleanup() {
  for pid in "${loops[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq "$load"); do
  ( while :; do :; done ) &
  loops+=($!)
done

# One start and one loss; prints "order", "status N" or "signal N".
one() {
  local renderer=$1 home
  home=$(mktemp -d "$work/home.XXXX")
  mkdir -p "$home"/{config,data,cache,runtime}
  chmod 700 "$home/runtime"
  exec 9< <(Xvfb -displayfd 1 -screen 0 800x600x24 -nolisten tcp 2>/dev/null & echo "pid $!"; wait)
  local xvfb number
  read -r _ xvfb <&9
  read -r number <&9
  local log="$home/data/Zentaloop/zentaloop-desktop/logs/app.log"
  env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=xcb DISPLAY=":$number" ${renderer:+QT_QUICK_BACKEND=$renderer} \
    "$program" >/dev/null 2>"$home/errors" &
  local app=$!
  for _ in $(seq 600); do
    grep -qs "starting up" "$log" && break
    sleep 0.1
  done
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.2f", 0.3 + r % 2000 / 1000 }')"
  kill "$xvfb"
  local status=0
  wait "$app" || status=$?
  exec 9<&-
  if [ "$status" -gt 128 ]; then
    echo "signal $((status - 128))"
  elif [ "$status" -eq 1 ] && grep -q "the X display is gone" "$home/errors"; then
    echo order
  else
    echo "status $status"
  fi
}

for renderer in "" software; do
  declare -A ends=()
  for _ in $(seq "$runs"); do
    end=$(one "$renderer")
    ends[$end]=$(( ${ends[$end]:-0} + 1 ))
  done
  printf '%s renderer, %d losses under %d busy loops:' "${renderer:-default}" "$runs" "$load"
  for end in "${!ends[@]}"; do printf ' %s %d;' "$end" "${ends[$end]}"; done
  echo
  unset ends
done
