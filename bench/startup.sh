#!/usr/bin/env bash
# Start-up and idle benchmark: the program against a bare Qt Quick window built with it, in one
# run, with Qt Quick's default OpenGL renderer (Mesa's software rasteriser under Xvfb) and with
# its software renderer (QT_QUICK_BACKEND=software), whose figures are steadier and carry no GL
# driver. Each program is started RUNS times with each renderer, in turn, each time with a fresh
# settings store, on a private Xvfb display (or the one given) inside a network namespace of its
# own (the program binds the SIP port). Prints for each renderer and both programs: the median
# time from start until the window is mapped and until it first shows more than one colour (seen
# from the X server by build/bench/first_paint_watch, which costs the measured program nothing),
# the CPU time used by then (steadier than the clock when the machine is busy), and the
# program/bare ratios; where that time went, from marks that build/bench/libstartup_probe.so
# (preloaded) takes inside each program, each step timed within each start and its median taken
# over the starts: shared objects loaded, the program's own objects, the SIP core's start, the
# QML engine and root document, and on to the first frame; then, of the last start of each, RSS
# and PSS after SETTLE seconds, and over IDLE seconds the CPU used and the wake-ups per second
# (context switches of all threads, from /proc), signed out. Then the program's idle cost
# signed in, once with a healthy balance and once with a critical one (its pulse showing, then
# with the window minimised), with either renderer: against a service double and a SIP rig started for it in the same namespace,
# each signed in beforehand by its own --auth-test, measured once the dialler's cursor has come
# to rest; beside each, the program's voluntary wake-ups, the SIP endpoint's among them (its
# core's turns, counted by the probe) and each thread's. Another program can stand in for the
# default one. It prints numbers; it neither passes nor fails.
#
# With --stored SIZES it measures instead the program's start with the user's stored data, with
# the software renderer: signed in (as above), with a contacts cache of each size given (written
# by build/bench/contacts_bench), RUNS starts each, and for each size the median first paint, the
# registration and the contacts list filled (from the program's log), counted from exec, and the
# most memory the process held by then (VmHWM).
#
#   bench/startup.sh [-n RUNS] [--settle SECONDS] [--idle SECONDS] [--build DIR] [--display :N]
#                    [--signed-out-only | --stored "SIZE..."] [-- COMMAND ARGS...]
#
# Defaults: 5 runs, 5 s settling, 30 s idle, build/, a private Xvfb display, the signed-in
# figures when the build's API origin is this machine, command build/zentaloop-desktop.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
runs=5 settle=5 idle=30 build=$root/build display= signed_in=1 stored=
# How long a start may take to paint before its watcher gives up.
paint_limit_ms=30000
while [ $# -gt 0 ]; do
  case $1 in
    -n) runs=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --display) display=$2; shift 2 ;;
    --signed-out-only) signed_in=0; shift ;;
    --stored) stored=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || set -- "$build/zentaloop-desktop"
watch=$build/bench/first_paint_watch
bare=$build/bench/bare_window
probe=$build/bench/libstartup_probe.so
for tool in xdpyinfo "$watch" "$bare" "$probe" "$1"; do
  [ -e "$tool" ] || command -v "$tool" >/dev/null || { echo "startup: $tool missing (scripts/build.sh builds it)"; exit 1; }
done
[ -n "$display" ] || command -v Xvfb >/dev/null || { echo "startup: Xvfb missing"; exit 1; }
if [ -z "${ZTL_BENCH_PRIVATE_NET:-}" ] && unshare -n true 2>/dev/null; then
  extra=()
  [ -z "$display" ] || extra+=(--display "$display")
  [ "$signed_in" = 1 ] || extra+=(--signed-out-only)
  [ -z "$stored" ] || extra+=(--stored "$stored")
  ZTL_BENCH_PRIVATE_NET=1 exec "$root/tests/sip/in-private-net.sh" "$0" -n "$runs" \
    --settle "$settle" --idle "$idle" --build "$build" "${extra[@]}" -- "$@"
fi

# The signed-in figures need the service double on the port of the build's API origin, on this
# machine, and the build's test certificates, which the program trusts.
api_port= pki=$build/test-pki
if [ "$signed_in" = 1 ]; then
  api_url=$(sed -n 's/^ZTL_API_URL:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)
  if [[ "$api_url" =~ ^https://localhost:([0-9]+)/?$ ]] && [ -s "$pki/ca.pem" ]; then
    api_port=${BASH_REMATCH[1]}
  else
    echo "startup: the build's API origin (${api_url:-unknown}) is not a local service double: signed out only"
    signed_in=0
  fi
fi

work=$(mktemp -d)
xvfb= service_up= rig_up=
if [ -z "$display" ]; then
  # A private X display on the first free number: a number of our own choosing may be another
  # run's display, which the programs would then be measured on.
  Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
fi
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
  [ -z "$rig_up" ] || "$root/tests/siprig/rig.sh" stop "$work/rig" >/dev/null 2>&1 || true
  [ -z "$service_up" ] || "$root/tests/service/ctl.sh" stop "$work/service" >/dev/null 2>&1 || true
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
if [ -n "$xvfb" ]; then
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "startup: Xvfb did not start (its log below)"; cat "$work/xvfb.log"; exit 1; }
  display=:$(cat "$work/display")
fi
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "startup: no X display at $DISPLAY"; exit 1; }
unset QT_QPA_PLATFORM

# The folders of one start (empty unless it was signed in beforehand), and the environment
# that points a program at them, in home_vars.
make_home() { # home
  mkdir -p "$1"/{config,data,cache,runtime}; chmod 700 "$1/runtime"
  home_vars=(HOME="$1" XDG_CONFIG_HOME="$1/config" XDG_DATA_HOME="$1/data" XDG_CACHE_HOME="$1/cache"
             XDG_RUNTIME_DIR="$1/runtime")
}

declare -A mapped=() painted=() cpu=()
# Starts one in its home (fresh unless prepared) and waits, without polling, for its first paint.
# A watcher that gives up is reported with the program's output; the start is made once more
# (on a busy machine a watcher was seen to wait out its time limit before starting anything).
launch() { # name run command...
  local name=$1 run=$2; shift 2
  local home=$work/home-$name-$run line backend= attempt
  [ "${name#*-}" = sw ] && backend=software
  make_home "$home"
  for attempt in 1 2; do
    mkfifo "$work/result"
    env "${home_vars[@]}" "$watch" --timeout "$paint_limit_ms" --log "$work/$name-$run.log" -- \
      env QT_QUICK_BACKEND=$backend LD_PRELOAD="$probe" STARTUP_PROBE_OUT="$work/marks-$name-$run" \
      "$@" >"$work/result" &
    watcher[$name]=$!
    read -r line <"$work/result" || true
    rm -f "$work/result"
    case $line in pid=*) break ;; esac
    echo "startup: $name: ${line:-the watcher failed} (its output below)"
    cat "$work/$name-$run.log" 2>/dev/null || true
    wait "${watcher[$name]}" 2>/dev/null || true
    rm -f "$work/marks-$name-$run"
    [ "$attempt" = 1 ] || exit 1
    echo "startup: $name: starting it once more"
  done
  line=${line#pid=}; pid[$name]=${line%% *}
  line=${line#* mapped_ms=}; mapped[$name]+="${line%% *} "
  line=${line#* painted_ms=}; painted[$name]+="${line%% *} "
  cpu[$name]+="${line#* cpu_ms=} "
  # The probe's marks of this start, with the paint seen from outside.
  echo "painted_ms=${line%% *}" >>"$work/marks-$name-$run"
}

median() { printf '%s\n' $1 | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }
kib() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$2/smaps_rollup"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches:/ { n += $2 } END { print n }'; }
# The steps from exec to the first frame of each start of a program, one line per start: shared
# objects loaded (exec to main), the program's own objects (main to the QML engine, the SIP
# core's start left out), the SIP core's start, the QML engine and root document (up to the
# first frame when that came before the document had finished loading), and from the loaded
# document on to the first frame (0 then); "-" for a step a start never marked. The steps of a
# start add up to its first paint.
steps() { # name
  local marks
  for marks in "$work"/marks-"$1"-*; do
    tr ' ' '\n' <"$marks" | awk -F= '$2 != "" { v[$1] = $2 } END {
      sip = ("sip_create_ms" in v && "sip_started_ms" in v) ? v["sip_started_ms"] - v["sip_create_ms"] : "-"
      own = ("main_ms" in v && "engine_ms" in v) ? v["engine_ms"] - v["main_ms"] - (sip == "-" ? 0 : sip) : "-"
      loaded = ("loaded_ms" in v && "painted_ms" in v && v["painted_ms"] < v["loaded_ms"]) ? v["painted_ms"] : v["loaded_ms"]
      printf "%s %s %s %s %s\n", ("main_ms" in v) ? v["main_ms"] : "-", own, sip,
             ("engine_ms" in v && "loaded_ms" in v) ? loaded - v["engine_ms"] : "-",
             ("loaded_ms" in v && "painted_ms" in v) ? v["painted_ms"] - loaded : "-"
    }'
  done
}
# The median of one column of steps ("-" when no start has it).
step_median() { # column
  awk -v c="$1" '$c != "-" { print $c }' | sort -n |
    awk '{ a[NR] = $1 } END { if (!NR) print "-"; else printf "%.0f\n", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
# CPU and wake-ups of a running program over the idle time; with the file of its probe's SIP
# turns, a second line: the program's voluntary wake-ups, the SIP endpoint's (its core's turns,
# each a wake-up of the GUI thread, which drives it) and those of each thread that woke.
idle_line() { # label pid [turns-file]
  local ticks woken threads turned
  ticks=$(cpu_ticks "$2"); woken=$(switches "$2")
  if [ -n "${3:-}" ]; then threads=$(thread_wakes "$2"); turned=$(turns "$3"); fi
  sleep "$idle"
  awk -v n="$1" -v t=$(( $(cpu_ticks "$2") - ticks )) -v w=$(( $(switches "$2") - woken )) \
    -v hz="$(getconf CLK_TCK)" -v s="$idle" \
    'BEGIN { printf "  %-30s CPU %.2f s (%.2f %% of one core), %.1f wake-ups/s\n", n, t / hz, 100 * t / hz / s, w / s }'
  [ -n "${3:-}" ] || return 0
  { echo "turns $(( $(turns "$3") - turned ))"; join <(sort <<<"$threads") <(thread_wakes "$2" | sort); } |
    awk -v s="$idle" '$1 == "turns" { e = $2; next }
      { d = $5 - $3; all += d; if (d > 0) by = by sprintf("%s %s %.1f", by ? "," : "", $2, d / s) }
      END { printf "  %-30s voluntary %.1f wake-ups/s, the SIP endpoint %.1f; by thread:%s\n", "", all / s, e / s, by ? by : " none" }'
}
# The voluntary context switches of each thread: id, name, count.
thread_wakes() { # pid
  local task
  for task in /proc/"$1"/task/*; do
    printf '%s %s %s\n' "${task##*/}" "$(tr ' ' _ <"$task/comm")" \
      "$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$task/status")"
  done 2>/dev/null
}
# The SIP core's turns the probe has counted in the file (0 before the first).
turns() { # file
  local n
  n=$(od -An -tu8 -N8 "$1" 2>/dev/null | tr -d ' ')
  echo "${n:-0}"
}
# The service double and the SIP rig in this namespace, for the signed-in starts.
service_and_rig_up() {
  ZTL_TEST_PKI=$pki "$root/tests/service/ctl.sh" start "$work/service" "$api_port" --quiet >/dev/null
  service_up=1
  ZTL_TEST_PKI=$pki RIG_NETNS=0 "$root/tests/siprig/rig.sh" start "$work/rig" >"$work/rig.log" 2>&1 \
    || { echo "startup: the SIP rig did not start (its output below)"; cat "$work/rig.log"; exit 1; }
  rig_up=1
}
account() { # email balance
  curl -sS --fail --cacert "$pki/ca.pem" -H 'content-type: application/json' \
    -d "{\"email\":\"$1\",\"password\":\"bench-pw\",\"balance\":$2,\"currency\":\"EUR\"}" \
    "https://localhost:$api_port/__control/accounts" >/dev/null
}
# A start's home, signed in by the program's own self-test, which keeps the session; its
# introduction already seen.
signed_in_home() { # home email program
  local seed=$work/seed-${1##*/}.log
  make_home "$1"
  env "${home_vars[@]}" QT_QPA_PLATFORM=offscreen "$3" --auth-test --email "$2" \
    --pass bench-pw --sip-wait 30 >"$seed" 2>&1 \
    || { echo "startup: signing in $2 failed (its output below)"; cat "$seed"; exit 1; }
  printf '[onboarding]\nseenEmails=%s\n' "$2" >>"$1/config/Zentaloop/zentaloop-desktop.conf"
}
# Milliseconds from START_MS (wall clock) to the first line of LOG holding TEXT, waiting for it
# up to 300 s; "-" if it never came.
logged_after() { # log text start_ms
  local line _
  for _ in $(seq 3000); do
    line=$(grep -m1 -F "$2" "$1" 2>/dev/null || true)
    [ -z "$line" ] || { echo $(( $(date -d "${line%% *}" +%s%3N) - $3 )); return; }
    sleep 0.1
  done
  echo -
}

if [ -n "$stored" ]; then
  [ "$signed_in" = 1 ] || { echo "startup: --stored needs the signed-in starts"; exit 1; }
  service_and_rig_up
  # A program that reads the whole cache before its window may take minutes.
  paint_limit_ms=600000
  echo "command: $*"
  echo "signed in, software renderer, a contacts cache of each size; median of $runs starts (every start listed)"
  echo "ms from exec; memory: the most the process held (VmHWM) once registered and filled"
  printf '  %9s %12s %12s %12s %10s\n' contacts "first paint" registered "list filled" "peak MiB"
  for size in $stored; do
    email=bench-stored-$size@zentaloop.test
    account "$email" 25
    seeded=$work/home-seeded-$size
    signed_in_home "$seeded" "$email" "$1"
    "$build/bench/contacts_bench" --write "$size" "$seeded/data/Zentaloop/zentaloop-desktop/contacts-cache.json"
    declare -A took=()
    rm -f "$work"/marks-app-sw-*
    for run in $(seq "$runs"); do
      rm -rf "$work/home-app-sw-$run"
      cp -a "$seeded" "$work/home-app-sw-$run"
      log=$work/home-app-sw-$run/data/Zentaloop/zentaloop-desktop/logs/app.log
      # The log of this start alone: the signing in left its lines.
      rm -f "$log"
      start_ms=$(date +%s%3N)
      painted[app-sw]=
      launch app-sw "$run" "$@"
      took[registered]+="$(logged_after "$log" "connecting Socket.IO as" "$start_ms") "
      took[filled]+="$(logged_after "$log" "loaded $size entries from cache" "$start_ms") "
      took[peak]+="$(awk '/^VmHWM:/ { print int($2 / 1024) }' "/proc/${pid[app-sw]}/status") "
      took[painted]+=${painted[app-sw]}
      stop app-sw
    done
    printf '  %9d %12s %12s %12s %10s\n' "$size" "$(median "${took[painted]}")" \
      "$(median "${took[registered]}")" "$(median "${took[filled]}")" "$(median "${took[peak]}")"
    printf '  %9s %12s %12s %12s %10s\n' "" "(${took[painted]% })" "(${took[registered]% })" \
      "(${took[filled]% })" "(${took[peak]% })"
    table=$(steps app-sw)
    printf '  %9s to the first frame: libraries %s, own objects %s, SIP start %s, QML + Main %s, on %s\n' \
      "" "$(step_median 1 <<<"$table")" "$(step_median 2 <<<"$table")" "$(step_median 3 <<<"$table")" \
      "$(step_median 4 <<<"$table")" "$(step_median 5 <<<"$table")"
    unset took
  done
  exit 0
fi

for run in $(seq "$runs"); do
  # Rotate which starts first, so that none always meets the same machine load.
  order=$(printf '%s\n' $names | awk -v r="$run" '{ a[NR - 1] = $0 } END { for (i = 0; i < NR; i++) print a[(i + r) % NR] }')
  for name in $order; do
    if [ "${name%-*}" = app ]; then launch "$name" "$run" "$@"; else launch "$name" "$run" "$bare"; fi
    if [ "$run" -lt "$runs" ]; then stop "$name"; fi
  done
done

echo "command: $*"
echo "baseline: $bare (Window with one Text)"
echo "display: $DISPLAY$([ -n "$xvfb" ] && echo " (private Xvfb)")"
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

echo "from exec to the first frame, step by step: each step timed within each start, median over the starts, ms"
echo "(\"QML + Main\" ends at the first frame when the window painted while its document was loading)"
printf '  %-8s %9s %12s %10s %12s %13s\n' "" libraries "own objects" "SIP start" "QML + Main" "first frame"
for name in $names; do
  table=$(steps "$name")
  printf '  %-8s %9s %12s %10s %12s %13s\n' "$name" "$(step_median 1 <<<"$table")" \
    "$(step_median 2 <<<"$table")" "$(step_median 3 <<<"$table")" "$(step_median 4 <<<"$table")" \
    "$(step_median 5 <<<"$table")"
done

sleep "$settle"
for name in $names; do
  printf '  %-8s after %d s: RSS %6d KiB, PSS %6d KiB\n' "$name" "$settle" \
    "$(kib Rss "${pid[$name]}")" "$(kib Pss "${pid[$name]}")"
done
echo "idle over $idle s, the last start of each, signed out:"
declare -A ticks=() woken=()
for name in $names; do ticks[$name]=$(cpu_ticks "${pid[$name]}"); woken[$name]=$(switches "${pid[$name]}"); done
sleep "$idle"
hz=$(getconf CLK_TCK)
for name in $names; do
  awk -v n="$name" -v t=$(( $(cpu_ticks "${pid[$name]}") - ticks[$name] )) \
    -v w=$(( $(switches "${pid[$name]}") - woken[$name] )) -v hz="$hz" -v s="$idle" \
    'BEGIN { printf "  %-8s idle %d s: CPU %.2f s (%.2f %% of one core), %.1f wake-ups/s\n", n, s, t / hz, 100 * t / hz / s, w / s }'
done
for name in $names; do stop "$name"; done
[ "$signed_in" = 1 ] || exit 0

# Signed in: the service double and the SIP rig in this namespace, one account per balance.
service_and_rig_up
echo "idle over $idle s after $settle s (and 11 s at least from the start), signed in and registered, the program:"
for renderer in gl sw; do
  for balance in 25 0.5; do
    label=healthy
    [ "$balance" = 25 ] || label=critical
    email=bench-$renderer-$label@zentaloop.test run=$label
    account "$email" "$balance"
    home=$work/home-app-$renderer-$run
    signed_in_home "$home" "$email" "$1"
    turned=$work/turns-$renderer-$label
    STARTUP_PROBE_TURNS=$turned launch "app-$renderer" "$run" "$@"
    launched=$SECONDS
    log=$home/data/Zentaloop/zentaloop-desktop/logs/app.log
    for _ in $(seq 300); do grep -q "connecting Socket.IO as" "$log" 2>/dev/null && break; sleep 0.1; done
    grep -q "connecting Socket.IO as" "$log" 2>/dev/null || echo "  (app-$renderer, $label: not registered within 30 s)"
    sleep "$settle"
    # Idle is also the dialler's cursor at rest, 10 s after the window came to the front.
    rest=$(( launched + 11 - SECONDS )); [ "$rest" -le 0 ] || sleep "$rest"
    idle_line "app-$renderer $label balance ($balance EUR)" "${pid[app-$renderer]}" "$turned"
    if [ "$label" = critical ]; then
      # Minimised: a window manager unmaps the window; without one, unmapped is what is left.
      for wid in $(xdotool search --pid "${pid[app-$renderer]}" 2>/dev/null); do
        xdotool windowminimize "$wid" windowunmap "$wid" 2>/dev/null || true
      done
      sleep 1
      idle_line "app-$renderer $label, minimised" "${pid[app-$renderer]}" "$turned"
    fi
    stop "app-$renderer"
  done
done
