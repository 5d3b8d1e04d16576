#!/usr/bin/env bash
# One subscriber's session with the real program on a private X display, against the service
# double and the SIP rig of the namespace it runs in ("rig.sh exec"): introduction, sign-in,
# balance, a call to the far end 1001 with its statistics, every tab, a pushed balance, a pushed
# pop-up, a sign-out forced by the service. The session runs once per look (palette and
# language) and leaves a screenshot of every step in SHOTS. Then, once per palette, a session by
# keyboard alone, the pointer never used: sign-in, a call hung up, an airtime top-up bought from
# the double, a sign-out, with the focus ring on a button, a rail entry and a tile.
# Usage: session.sh BUILD_DIR SHOTS_DIR [LOOK...]   (a look is "light-en", "dark-fr", ...)
# On the X display SESSION_DISPLAY (":1", say) when set, to watch it; on a private Xvfb otherwise.
set -euo pipefail
build=$(cd "$1" && pwd)
shots=$2
shift 2
looks=("$@")
keyboard_looks=()
[ ${#looks[@]} -gt 0 ] || { looks=(light-en dark-en dark-fr); keyboard_looks=(light-en dark-en); }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rig_dir=${RIG_RUN:?run inside the SIP rig namespace (rig.sh exec)}
rig=$here/../siprig/rig.sh
api=https://localhost:${ZTL_SERVICE_PORT:-8443}
ca=${ZTL_TEST_PKI:-$build/test-pki}/ca.pem
work=$(mktemp -d)
app_pid= xvfb_pid= kept_pid=

# A process that has already ended (a program that crashed) is no reason to stop cleaning up.
end_process() {   # end_process PID
  [ -z "$1" ] || { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
}

stop_program() {
  end_process "$kept_pid"
  kept_pid=
  [ -n "$app_pid" ] || return 0
  local pid=$app_pid status=0
  app_pid=
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || status=$?
  # Asked to end, it ends with 0: anything else (a crash on the way out) fails the look.
  [ "$status" -eq 0 ] || fail "the program ended with status $status when asked to end"
}

stop_all() {
  end_process "$kept_pid"
  end_process "$app_pid"
  end_process "$xvfb_pid"
  rm -rf "$work"
}
trap stop_all EXIT

# The log as the program wrote it, the lines a sign-out wipes from app.log included.
fail() {
  echo "session: FAIL ($look): $*" >&2
  [ -z "${kept:-}" ] || { echo "--- app.log, kept from the start" >&2; tail -60 "$kept" >&2; }
  # What the program printed itself: a message of Qt's before it aborts never reaches app.log.
  # A fatal signal's stack is kept whole, however long, with the lines said before it.
  [ -z "${home:-}" ] || { echo "--- the program's output" >&2
    local fatal
    fatal=$(grep -n -m1 'fatal signal' "$home/stdout.log" 2>/dev/null | cut -d: -f1 || true)
    if [ -n "$fatal" ]; then tail -n +$((fatal > 30 ? fatal - 30 : 1)) "$home/stdout.log" >&2
    else tail -30 "$home/stdout.log" >&2; fi; }
  [ -z "${wid:-}" ] || shot "failure" || true
  exit 1
}

control() {   # control PATH JSON
  curl -sS --fail --cacert "$ca" -H 'content-type: application/json' -d "$2" "$api/__control/$1"
}

# Every wait below is for a state; its limit only ends a hang (the machine may be busy; the
# tests' time factor stretches it).
. "$here/../support/time-factor.sh"
limit=$(stretched 120)

wait_log() {   # wait_log TEXT
  local deadline=$((SECONDS + limit))
  until grep -qF -- "$1" "$log" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "no \"$1\" in the log after $limit s"
    sleep 0.2
  done
}

# What the window shows is read from the X server: an action is done once the picture changes,
# a step is ready for its screenshot once the picture holds still (see window.py).
click() {   # click X Y [--at-least PIXELS], window coordinates
  "$here/window.py" run "$wid" "${@:3}" xdotool mousemove --window "$wid" "$1" "$2" click 1 \
    || fail "clicking at $1,$2 changed nothing in the window"
}

# The part of the window at GEOMETRY looks as in the picture REFERENCE (--same) or not (--differs).
await_region() {   # await_region GEOMETRY REFERENCE --same|--differs WHAT
  local seen=$shots/$step-seen-$look.png
  "$here/window.py" await-region "$wid" "$1" "$2" "$3" --seen "$seen" || fail "$4"
}

type_text() {
  xdotool type --delay 20 -- "$1"
}

# Keys go to the window that has the X input focus; there is no window manager to give it.
focus_window() {
  local deadline=$((SECONDS + limit))
  until [ "$(timeout 5 xdotool getwindowfocus 2>/dev/null || true)" = "$wid" ]; do
    [ $SECONDS -lt $deadline ] || fail "the window did not take the keyboard"
    timeout 5 xdotool windowfocus "$wid" 2>/dev/null || true
    sleep 0.2
  done
}

keys() {   # keys KEY... (xdotool names: Tab, shift+Tab, space, Return, Up, ...)
  "$here/window.py" run "$wid" xdotool key --delay 60 "$@" || fail "the keys $* changed nothing"
}

# The far end 1001 holds an established call.
wait_far_end_call() {
  local deadline=$((SECONDS + limit))
  until "$rig" ctl "$rig_dir" 1001 listcalls >"$work/calls" 2>&1 && grep -qi "established" "$work/calls"; do
    [ $SECONDS -lt $deadline ] || fail "the far end 1001 holds no established call: $(cat "$work/calls")"
    sleep 0.5
  done
}

# The log lives in the data folder, which a sign-out wipes: signed out once it is gone.
wait_signed_out() {
  local deadline=$((SECONDS + limit))
  while grep -qF "connecting Socket.IO as" "$log" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "$1"
    sleep 0.2
  done
}

# The program in a home of its own for the look, with a new account at the double holding
# 12.50 EUR; sets home, log, email, password, app_pid and wid.
start_program() {   # start_program LOOK-TAG
  home=$work/$1
  mkdir -p "$home"/{home,config/Zentaloop,data,cache,runtime}
  chmod 700 "$home/runtime"
  printf '[ui]\nmode=%s\nlanguage=%s\n' "$palette" "$language" \
    >"$home/config/Zentaloop/zentaloop-desktop.conf"
  log=$home/data/Zentaloop/zentaloop-desktop/logs/app.log
  email="session-$1-$$@zentaloop.test"
  password="pw-session-$$"
  control accounts "{\"email\":\"$email\",\"password\":\"$password\",\"balance\":12.5,\"currency\":\"EUR\"}" >/dev/null

  HOME=$home/home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    XDG_CACHE_HOME=$home/cache XDG_RUNTIME_DIR=$home/runtime LANG=en_US.UTF-8 \
    "$build/zentaloop-desktop" >"$home/stdout.log" 2>&1 &
  app_pid=$!
  kept=$home/app.log.kept
  tail -n +1 -F "$log" >"$kept" 2>/dev/null &
  kept_pid=$!
  if ! wid=$(find_window); then
    kill -0 "$app_pid" 2>/dev/null && fail "no window"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    fail "no window: the program ended first, with status $status"
  fi
}

# The program's main window once it is mapped. A search that meets a window being destroyed
# at that moment (the program's own short-lived ones) ends in an X error, or now and then waits
# for an answer that never comes, so search again, each search bounded, rather than trust one
# search with --sync.
find_window() {
  local deadline=$((SECONDS + limit)) found
  while [ $SECONDS -lt $deadline ]; do
    found=$(timeout 5 xdotool search --onlyvisible --name '^Zentaloop$' 2>/dev/null | head -1 || true)
    [ -z "$found" ] || { echo "$found"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

shot() {   # shot NAME: sets last_shot to the picture's file
  mkdir -p "$shots"
  last_shot=$shots/$step-$1-$look.png
  "$here/window.py" shot "$wid" "$last_shot"
  step=$((step + 1))
}

if [ -n "${SESSION_DISPLAY:-}" ]; then
  export DISPLAY=$SESSION_DISPLAY
else
  # A private X display, on the first free number, which Xvfb names once it is ready.
  Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { echo "session: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.1
  done
  export DISPLAY=:$(cat "$work/display")
fi
unset QT_QPA_PLATFORM

for look in "${looks[@]}"; do
  palette=${look%-*} language=${look#*-}
  step=10
  start_program "$look"
  shot introduction
  intro_shot=$last_shot
  # Skip. The sign-in page shows once the password field is drawn where the introduction had
  # its text (the introduction's own pictures may still be coming in meanwhile).
  field=182x40+182+408
  click 674 37
  await_region "$field" "$intro_shot" --differs "Skip did not lead to the sign-in page"
  shot sign-in
  empty_field_shot=$last_shot
  click 360 354
  type_text "$email"
  click 360 427
  type_text "$password"
  shot sign-in-filled
  xdotool key Return
  wait_log "state= ztl::SipAccount::Registered"
  wait_log "connecting Socket.IO as \"$email\""
  shot shell

  click 460 110
  type_text 1001
  shot dialled
  click 460 537
  wait_log "placing call to"
  wait_far_end_call
  # Media both ways, so the statistics in the screenshot have something to show: the far end
  # has had a report of ours.
  "$rig" ctl "$rig_dir" 1001 --wait CALL_RTCP --timeout $limit >/dev/null \
    || fail "no RTCP report of the call reached the far end"
  click 534 522
  shot in-call
  click 360 650
  wait_log "call disconnected"
  shot after-call

  for entry in "143 history" "187 sms" "231 recharge" "275 contacts" "643 settings" "99 dialler"; do
    click 100 ${entry% *}
    shot "tab-${entry#* }"
  done

  control push/event "{\"email\":\"$email\",\"event\":\"update_balance\",\"payload\":{\"balance\":\"7.25\"}}" >/dev/null
  wait_log "update_balance ="
  shot balance-pushed

  # The pop-up dims the whole window: far more than a cursor's blink can change.
  "$here/window.py" grab "$wid" "$work/before-popup.png"
  control push/event "{\"email\":\"$email\",\"event\":\"show_popup\",\"payload\":{\"title\":\"\",\"body\":\"<b>Bonus</b> &amp; <img src='$api/popup-image.png'> credited\"}}" >/dev/null
  "$here/window.py" await-change "$wid" "$work/before-popup.png" --at-least 10000 \
    || fail "the pushed pop-up did not show"
  shot popup
  if curl -sS --cacert "$ca" "$api/__control/requests?limit=100000" | grep -q popup-image; then
    fail "the pop-up's markup made the program fetch an image"
  fi
  click 513 404 --at-least 10000

  control push/event "{\"email\":\"$email\",\"event\":\"force_logout\"}" >/dev/null
  wait_signed_out "the forced sign-out did not end the session"
  # The sign-in page is back, its password field as it was before anything was typed into it.
  await_region "$field" "$empty_field_shot" --same \
    "the password field is not empty after the forced sign-out (as it was in $empty_field_shot)"
  shot forced-sign-out
  stop_program
done

# By keyboard alone. Each step names the keys it presses; the focus moves as the window puts it
# (the first field of a page, the dialler after a call, a step's section after a reply).
for look in "${keyboard_looks[@]}"; do
  palette=${look%-*} language=${look#*-}
  step=50
  start_program "keys-$look"
  look=keys-$look
  focus_window
  shot introduction
  # Escape ends the introduction; the sign-in page's e-mail field has the keyboard.
  keys Escape
  type_text "$email"
  keys Tab
  type_text "$password"
  keys Return
  wait_log "state= ztl::SipAccount::Registered"
  wait_log "connecting Socket.IO as \"$email\""
  # The dialler's number field has the keyboard after the sign-in.
  type_text 1001
  shot dialled
  keys Return
  wait_log "placing call to"
  wait_far_end_call
  # The call screen has the keyboard on Hang up, its one control while the call goes out:
  # Return presses it, as Space does.
  shot hang-up-focused
  keys Return
  wait_log "call disconnected"
  # Back on the number field: Backtab to the balance pill and the sign-out button, to the rail's
  # one Tab stop (the current tab's entry, Call), then Down along it to Mobile Recharge, and
  # Return opens it.
  keys shift+Tab shift+Tab shift+Tab Down Down Down
  shot rail-entry-focused
  keys Return
  type_text "+2250712345678"
  keys Return
  wait_log "airtime list:"
  # The amounts' section has the keyboard: Tab to the second amount, Space picks it.
  keys Tab Tab
  shot tile-focused
  keys space
  wait_log "estimate: deliver"
  # The confirmation has the keyboard: Cancel is a Tab away, Confirm & send two.
  keys Tab Tab
  shot confirm-focused
  keys space
  wait_log "sent: delivered"
  shot sent
  account=$(curl -sS --fail --cacert "$ca" "$api/__control/accounts/$email")
  python3 - "$account" <<'PY' || fail "the top-up did not reach the service double"
import json, sys
account = json.loads(sys.argv[1])
sent = [row for row in account["airtime"] if row.get("number") == "2250712345678"]
assert len(sent) == 1 and float(sent[0]["montant"]) == 10, sent
assert abs(float(account["balance"]) - 2.5) < 0.001, account["balance"]
PY
  # Send another gives the number field the keyboard; Backtab over the two kind tabs and the
  # balance pill to the sign-out button, and the keypad's Enter signs out.
  keys Tab space
  keys shift+Tab shift+Tab shift+Tab shift+Tab
  shot sign-out-focused
  keys KP_Enter
  wait_signed_out "signing out by keyboard did not end the session"
  shot signed-out
  stop_program
done
echo "session: passed (${looks[*]}${keyboard_looks[*]:+; by keyboard: ${keyboard_looks[*]}})"
