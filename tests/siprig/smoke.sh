#!/usr/bin/env bash
# Smoke test of the SIP test rig: start it, register a client over TLS and TCP, check the
# digest and certificate rules, place an SRTP call between the far ends, probe STUN/TURN,
# the DNS stub and the sound server, restart the registrar, stop the rig and make sure
# nothing is left running. Prints "N passed, N failed"; exit status 0 only when none failed.
#
# usage: smoke.sh [RUNDIR]    (default: a fresh temporary directory, removed when all passed)
# Runs in a private network namespace when it can, so that it does not collide with a rig
# other tests started on 127.0.0.1; RIG_NETNS=0 forces the current namespace.
set -u
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
RIGSH=$HERE/rig.sh
RUN=${1:-$(mktemp -d "${TMPDIR:-/tmp}/siprig-smoke.XXXXXX")}
mkdir -p "$RUN" || exit 1
LOG=$RUN/smoke.out
passed=0
failed=0

count() {  # reads "ok   ..." / "FAIL ..." lines, echoes them and counts them
	local line
	while IFS= read -r line; do
		case $line in
		"ok   "*) passed=$((passed + 1)); echo "$line" ;;
		"FAIL "*) failed=$((failed + 1)); echo "$line" ;;
		*) echo "$line" >>"$LOG" ;;
		esac
	done
}

check() {  # DESCRIPTION CMD... : passes when CMD exits 0
	local what=$1
	shift
	if "$@" >>"$LOG" 2>&1; then
		echo "ok   $what"
		passed=$((passed + 1))
	else
		echo "FAIL $what (details in $LOG)"
		failed=$((failed + 1))
	fi
}

rigcheck() {  # GROUPS... : tools/rigcheck.py in the rig; a crash counts as one more failure
	local out status before=$failed
	out=$("$RIGSH" exec "$RUN" python3 "$HERE/tools/rigcheck.py" "$@" 2>&1)
	status=$?
	count <<<"$out"
	if [ $status != 0 ] && [ $failed = "$before" ]; then
		echo "FAIL rigcheck $* ended with status $status (details in $LOG)"
		failed=$((failed + 1))
	fi
}

pulse_devices() {
	"$RIGSH" exec "$RUN" pactl list short sinks | grep -q rig_headset &&
		"$RIGSH" exec "$RUN" pactl list short sources | grep -q rig_mic
}

pulse_paced() {  # 3 s of recording hold at most 3 s of audio (8 kHz, 16 bit) plus start-up slack
	local bytes
	bytes=$("$RIGSH" exec "$RUN" timeout 3 parec -d rig_tone --raw --format=s16le --rate=8000 \
		--channels=1 --latency-msec=20 | wc -c)
	echo "parec read $bytes bytes in 3 s"
	[ "$bytes" -gt 8000 ] && [ "$bytes" -le 56000 ]
}

nothing_left() {  # every recorded process is gone (a zombie waiting for its reaper counts as gone)
	local pid state
	for pid in $recorded; do
		state=$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null) || continue
		[ "$state" = Z ] || { echo "pid $pid still running"; return 1; }
	done
}

if [ -z "${RIG_NETNS:-}" ]; then
	RIG_NETNS=0
	unshare -n true 2>/dev/null && RIG_NETNS=1
fi
RIG_PULSE=0
command -v pulseaudio >/dev/null && command -v pactl >/dev/null && RIG_PULSE=1
export RIG_NETNS RIG_PULSE RIG_DNS=1
: >"$LOG"
echo "siprig smoke: run dir $RUN (private namespace: $RIG_NETNS, PulseAudio: $RIG_PULSE)"

started=$(date +%s%N)
check "rig starts" "$RIGSH" start "$RUN"
trap '"$RIGSH" stop "$RUN" >/dev/null 2>&1' EXIT
echo "     (start took $((($(date +%s%N) - started) / 1000000)) ms)"
check "every rig process is running" "$RIGSH" status "$RUN"

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 \
	-subj "/CN=unrelated CA" -keyout "$RUN/other-ca.key" -out "$RUN/other-ca.pem" >>"$LOG" 2>&1
rigcheck --other-ca "$RUN/other-ca.pem" registrar call:1002:1001 shared-port:1002:1001 turn dns
if [ "$RIG_PULSE" = 1 ]; then
	check "PulseAudio offers the rig's sinks and sources" pulse_devices
	check "PulseAudio capture is paced in real time" pulse_paced
fi

check "registrar stops" "$RIGSH" stop-one "$RUN" kamailio
check "registrar restarts and the far ends register again" "$RIGSH" start-one "$RUN" kamailio
rigcheck dial:1001:1002

recorded=$(cat "$RUN"/pids/*.pid 2>/dev/null)
check "rig stops" "$RIGSH" stop "$RUN"
trap - EXIT
check "no rig process is left running" nothing_left

echo "$passed passed, $failed failed"
if [ "$failed" = 0 ] && [ $# -eq 0 ]; then
	rm -rf "$RUN"
fi
[ "$failed" = 0 ]
