#!/usr/bin/env bash
# Loopback SIP test rig: Kamailio registrar/proxy (digest auth, TCP 5070, TLS 5071),
# two auto-answering baresip far ends with mandatory SDES-SRTP, coturn STUN/TURN on 8000,
# optionally a PulseAudio daemon with virtual devices and a DNS stub for the zone rig.test.
#
#   rig.sh start RUNDIR               start everything, wait until usable (pids in RUNDIR/pids)
#   rig.sh stop RUNDIR                stop every recorded pid (TERM, then KILL)
#   rig.sh status RUNDIR              "name pid running|dead" per process; exit 1 if any is dead
#   rig.sh exec RUNDIR CMD...         run CMD in the rig's network namespace with RUNDIR/rig.env exported
#   rig.sh ctl RUNDIR USER ARGS...    drive far end 1001/1002 (tools/bsctl.py), e.g. dial sip:1000@rig.test
#   rig.sh hangup-all RUNDIR          end every call the far ends still hold (between tests)
#   rig.sh stop-one RUNDIR NAME       stop one process (kamailio, turnserver, baresip-1001, ...)
#   rig.sh start-one RUNDIR NAME      start it again; kamailio also restarts the far ends so that
#                                     they are registered again (its location is in memory only)
#
# Environment switches (see README.md): RIG_NETNS, RIG_ICE_NET, RIG_PULSE, RIG_DNS, RIG_TURN,
# RIG_MEDIANAT, ZTL_TEST_PKI.
set -u
shopt -s nullglob

RIG=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
FAR_ENDS=(1001 1002)
TURN_USER=rigturn
TURN_PASSWORD=rigturnpw
# How long start waits for a process that runs but is not ready yet (a hang, not a slow start),
# stretched by the tests' time factor.
. "$RIG/../support/time-factor.sh"
RIG_WAIT_LIMIT=${RIG_WAIT_LIMIT:-$(stretched 120)}

say() { echo "siprig: $*" >&2; }

usage() {
	sed -n '6,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
	exit 2
}

# ---------------------------------------------------------------- paths and settings

set_paths() {
	[ -n "${1:-}" ] || usage
	mkdir -p "$1" || exit 1
	RUN=$(cd "$1" && pwd)
	PIDS=$RUN/pids
	ENVFILE=$RUN/rig.env
}

# The settings a running rig was started with are read back from rig.env, so that
# stop/exec/ctl/start-one behave the same whatever the caller's environment is.
load_env() {
	[ -s "$ENVFILE" ] || { say "no rig recorded in $RUN"; exit 1; }
	set -a
	# shellcheck disable=SC1090
	. "$ENVFILE"
	set +a
}

far_end_sip_port() { echo $((5080 + ($1 - 1001) * 2)); }
far_end_ctl_port() { echo $((5090 + ($1 - 1001) * 2)); }
far_end_rtp_ports() { local b=$((10000 + ($1 - 1001) * 200)); echo "$b-$((b + 199))"; }

# ---------------------------------------------------------------- process helpers

netns_pid() { [ -s "$PIDS/netns.pid" ] && cat "$PIDS/netns.pid"; }

in_ns() {
	local holder
	holder=$(netns_pid)
	if [ -n "$holder" ]; then
		nsenter -t "$holder" -n -- "$@"
	else
		"$@"
	fi
}

launch() {  # NAME CMD... : background process, output to RUN/NAME.log, pid to PIDS/NAME.pid
	# the command itself must be the recorded pid (no shell in between), or stop would
	# leave it behind; nsenter without --fork execs the command in place
	local name=$1 holder
	shift
	holder=$(netns_pid)
	if [ -n "$holder" ]; then
		nsenter -t "$holder" -n -- "$@" </dev/null >>"$RUN/$name.log" 2>&1 &
	else
		"$@" </dev/null >>"$RUN/$name.log" 2>&1 &
	fi
	echo $! >"$PIDS/$name.pid"
}

alive() {  # PID : exists and is not a zombie (orphans are reaped late on some hosts)
	local stat
	stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
	stat=${stat##*) }
	[ "${stat%% *}" != Z ]
}

stop_pid_file() {  # FILE : TERM the process (and its direct children), KILL after 4 s
	local file=$1 name pid children left
	name=$(basename "$file" .pid)
	pid=$(cat "$file")
	if alive "$pid"; then
		children=$(ps -o pid= --ppid "$pid" 2>/dev/null | tr -d ' ')
		kill -TERM "$pid" 2>/dev/null
		for _ in $(seq 40); do alive "$pid" || break; sleep 0.1; done
		alive "$pid" && { kill -KILL "$pid" 2>/dev/null; say "$name ($pid) did not stop on TERM: killed"; }
		# kamailio's workers normally leave with their main process; never leave one behind
		for _ in $(seq 20); do
			left=""
			for c in $children; do alive "$c" && left="$left $c"; done
			[ -z "$left" ] && break
			sleep 0.1
		done
		for c in $left; do kill -KILL "$c" 2>/dev/null; done
	fi
	rm -f "$file"
}

# The name of a recorded process that has ended; fails while every one runs.
ended() {
	local file
	for file in "$PIDS"/*.pid; do
		alive "$(cat "$file")" || { basename "$file" .pid; return 0; }
	done
	return 1
}

wait_until() {  # WHAT CMD... : poll CMD every 0.1 s until it succeeds, as long as every recorded
	# process runs; a busy machine may take its time, so the limit only ends a hang
	local what=$1 deadline gone
	shift
	deadline=$(($(date +%s) + RIG_WAIT_LIMIT))
	until "$@" >/dev/null 2>&1; do
		if gone=$(ended); then
			say "$gone ended while waiting for $what"
			return 1
		fi
		if [ "$(date +%s)" -ge "$deadline" ]; then
			say "gave up waiting for $what after ${RIG_WAIT_LIMIT}s"
			return 1
		fi
		sleep 0.1
	done
}

listening() {  # tcp|udp:PORT... : all of them have a listening socket (one ss call for all)
	local sockets want
	sockets=$(in_ns ss -Hlntu) || return 1
	for want in "$@"; do
		grep -Eq "^${want%%:*} .*:${want#*:} " <<<"$sockets" || return 1
	done
}

registered() {  # USER... : the registrar logged a successful REGISTER of each since LOG_MARK
	local log user
	log=$(tail -c +"$LOG_MARK" "$RUN/kamailio.log") || return 1
	for user in "$@"; do
		grep -q "rig: registered sip:$user@rig.test " <<<"$log" || return 1
	done
}

fail_start() {
	say "start failed; last lines of the logs in $RUN:"
	local log
	for log in "$RUN"/*.log; do
		echo "--- $log" >&2
		tail -n 8 "$log" >&2
	done
	cmd_stop_all
	exit 1
}

render() {  # TEMPLATE OUT KEY=VALUE...
	local template=$1 out=$2 pair args=()
	shift 2
	for pair in "$@"; do
		args+=(-e "s|@${pair%%=*}@|${pair#*=}|g")
	done
	sed "${args[@]}" "$template" >"$out"
	if grep -q '@[A-Z]*@' "$out"; then
		say "unfilled placeholder in $out"
		return 1
	fi
}

# ---------------------------------------------------------------- the rig's processes

make_netns() {
	"$RIG/../netns-holder.sh" "$PIDS/netns.pid" || return 1
	if [ "$RIG_ICE_NET" = 1 ]; then
		# ICE ignores loopback; a veth pair that exists only inside the private namespace
		# gives the peers a routable-looking address without any way out of the host.
		in_ns ip link add rig0 type veth peer name rig1 &&
			in_ns ip addr add 10.200.0.1/24 dev rig0 &&
			in_ns ip link set rig0 up &&
			in_ns ip link set rig1 up &&
			in_ns ip route add default dev rig0 || return 1
	fi
}

start_pulse() {
	local dir=$RUN/pulse
	mkdir -p "$dir/home" "$dir/state"
	if [ ${#dir} -gt 90 ]; then
		say "RUNDIR path too long for a unix socket: $dir/native"
		return 1
	fi
	render "$RIG/conf/pulse.pa.in" "$dir/rig.pa" SOCKET="$dir/native" || return 1
	printf 'autospawn = no\n' >"$dir/client.conf"
	# a clean environment: no session bus to autolaunch, no X display, own home and runtime dirs
	launch pulseaudio env -i PATH=/usr/bin:/bin HOME="$dir/home" XDG_CONFIG_HOME="$dir/home" \
		XDG_RUNTIME_DIR="$dir" PULSE_RUNTIME_PATH="$dir" PULSE_STATE_PATH="$dir/state" \
		DBUS_SESSION_BUS_ADDRESS=disabled: \
		pulseaudio -n -F "$dir/rig.pa" --daemonize=no --use-pid-file=no --exit-idle-time=-1 \
		--log-target=stderr --log-level=notice
}

pactl_rig() {
	PULSE_SERVER=unix:$RUN/pulse/native PULSE_CLIENTCONFIG=$RUN/pulse/client.conf pactl "$@"
}

pulse_devices_ready() {  # a module that fails to load does not stop the daemon: check the result
	local names device
	names=$(pactl_rig list short sinks; pactl_rig list short sources) || return 1
	for device in rig_speaker rig_headset rig_tone rig_mic; do
		grep -q "	$device	" <<<"$names" || { say "PulseAudio device $device missing"; return 1; }
	done
}

start_kamailio() {
	mkdir -p "$RUN/kamailio-rt"
	launch kamailio kamailio -f "$RUN/kamailio.cfg" -DD -E -m 48 -M 8 -Y "$RUN/kamailio-rt"
}

start_far_end() {  # USER
	local user=$1 dir=$RUN/baresip-$1 nat=""
	mkdir -p "$dir"
	render "$RIG/conf/baresip.conf.in" "$dir/config" ADDR="$RIG_MEDIA_ADDR" PKI="$RIG_PKI" \
		SIPPORT="$(far_end_sip_port "$user")" CTLPORT="$(far_end_ctl_port "$user")" \
		RTPPORTS="$(far_end_rtp_ports "$user")" DNS="$RIG_DNS_SERVER" \
		AUSRC="aubridge,farend$user" AUPLAY="aubridge,farend$user" || return 1
	if [ -n "$RIG_MEDIANAT" ]; then
		nat=";medianat=$RIG_MEDIANAT;stunserver=\"turn:$RIG_MEDIA_ADDR:8000\";stunuser=$TURN_USER;stunpass=$TURN_PASSWORD"
	fi
	printf '<sip:%s@rig.test;transport=tcp>;auth_pass=pw%s;outbound="sip:127.0.0.1:5070;transport=tcp";answermode=auto;mediaenc=srtp-mand;regint=600;ptime=20%s\n' \
		"$user" "$user" "$nat" >"$dir/accounts"
	: >"$dir/contacts"
	launch "baresip-$user" baresip -f "$dir"
}

write_env() {
	cat >"$ENVFILE" <<EOF
# written by rig.sh start; read back by the other rig.sh commands
RIG_RUN=$RUN
RIG_NETNS=$RIG_NETNS
RIG_ICE_NET=$RIG_ICE_NET
RIG_PULSE=$RIG_PULSE
RIG_DNS=$RIG_DNS
RIG_TURN=$RIG_TURN
RIG_MEDIANAT=$RIG_MEDIANAT
RIG_ADDR=$RIG_ADDR
RIG_MEDIA_ADDR=$RIG_MEDIA_ADDR
RIG_DNS_SERVER=$RIG_DNS_SERVER
RIG_PKI=$RIG_PKI
RIG_DOMAIN=rig.test
RIG_CA=$RIG_PKI/ca.pem
RIG_PROXY_TLS='sip:localhost:5071;transport=tls'
RIG_PROXY_TCP='sip:127.0.0.1:5070;transport=tcp'
RIG_CTL_1001=$(far_end_ctl_port 1001)
RIG_CTL_1002=$(far_end_ctl_port 1002)
ZTL_EXTRA_CA_FILE=$RIG_PKI/ca.pem
ZTL_STUN_HOST=$RIG_MEDIA_ADDR:8000
ZTL_TURN_USER=$TURN_USER
ZTL_TURN_PASSWORD=$TURN_PASSWORD
EOF
	if [ "$RIG_PULSE" = 1 ]; then
		printf 'PULSE_SERVER=unix:%s\nPULSE_CLIENTCONFIG=%s\n' "$RUN/pulse/native" "$RUN/pulse/client.conf" >>"$ENVFILE"
	fi
}

# ---------------------------------------------------------------- commands

need() {  # TOOL...
	local tool
	for tool in "$@"; do
		command -v "$tool" >/dev/null || { say "missing $tool (install scripts/packages/siprig.txt)"; exit 1; }
	done
}

cmd_start() {
	RIG_NETNS=${RIG_NETNS:-0}
	RIG_ICE_NET=${RIG_ICE_NET:-0}
	RIG_PULSE=${RIG_PULSE:-0}
	RIG_DNS=${RIG_DNS:-0}
	RIG_TURN=${RIG_TURN:-1}
	RIG_MEDIANAT=${RIG_MEDIANAT:-}
	[ "$RIG_ICE_NET" = 1 ] && RIG_NETNS=1
	RIG_ADDR=127.0.0.1
	RIG_MEDIA_ADDR=127.0.0.1
	[ "$RIG_ICE_NET" = 1 ] && RIG_MEDIA_ADDR=10.200.0.1
	# nothing listens on the discard port: a stray lookup fails here instead of leaving the host
	RIG_DNS_SERVER=127.0.0.1:9
	[ "$RIG_DNS" = 1 ] && RIG_DNS_SERVER=127.0.0.53:53

	need kamailio baresip turnserver python3 openssl ss
	[ "$RIG_PULSE" = 1 ] && need pulseaudio pactl
	[ "$RIG_NETNS" = 1 ] && need unshare nsenter ip
	if [ -n "$(echo "$PIDS"/*.pid)" ]; then
		say "a rig is already recorded in $RUN; run: rig.sh stop $RUN"
		exit 1
	fi
	mkdir -p "$PIDS"
	rm -f "$RUN"/*.log "$ENVFILE"

	RIG_PKI=${ZTL_TEST_PKI:-$RUN/pki}
	"$RIG/../pki/mkpki.sh" "$RIG_PKI" || { say "cannot create the test PKI in $RIG_PKI"; exit 1; }
	RIG_PKI=$(cd "$RIG_PKI" && pwd)
	write_env

	render "$RIG/conf/kamailio.cfg.in" "$RUN/kamailio.cfg" RUN="$RUN" ADDR="$RIG_ADDR" || exit 1
	render "$RIG/conf/kamailio-tls.cfg.in" "$RUN/kamailio-tls.cfg" PKI="$RIG_PKI" || exit 1
	render "$RIG/conf/turnserver.conf.in" "$RUN/turnserver.conf" RUN="$RUN" ADDR="$RIG_ADDR" RELAY="$RIG_MEDIA_ADDR" || exit 1
	[ "$RIG_ICE_NET" = 1 ] && echo "listening-ip=$RIG_MEDIA_ADDR" >>"$RUN/turnserver.conf"
	if ! kamailio -c -f "$RUN/kamailio.cfg" >"$RUN/kamailio-check.out" 2>&1; then
		say "kamailio rejects $RUN/kamailio.cfg:"
		tail -n 15 "$RUN/kamailio-check.out" >&2
		exit 1
	fi

	if [ "$RIG_NETNS" = 1 ]; then
		make_netns || fail_start
	fi
	# a fresh namespace has nothing listening; in the shared one another rig may be running
	local ports=(tcp:5070 tcp:5071) port user busy=""
	[ "$RIG_TURN" = 1 ] && ports+=(udp:8000)
	[ "$RIG_DNS" = 1 ] && ports+=(udp:53)
	for user in "${FAR_ENDS[@]}"; do
		ports+=(tcp:"$(far_end_sip_port "$user")" tcp:"$(far_end_ctl_port "$user")")
	done
	if [ "$RIG_NETNS" != 1 ]; then
		for port in "${ports[@]}"; do listening "$port" && busy="$busy $port"; done
		if [ -n "$busy" ]; then
			say "already in use:$busy (another rig in this network namespace? RIG_NETNS=1 avoids that)"
			cmd_stop_all
			exit 1
		fi
	fi

	# everything starts at once; the far ends only need the registrar
	[ "$RIG_DNS" = 1 ] && launch dnsstub python3 -u "$RIG/tools/dnsstub.py" --listen 127.0.0.53 --answer 127.0.0.1
	[ "$RIG_PULSE" = 1 ] && { start_pulse || fail_start; }
	LOG_MARK=1
	start_kamailio
	[ "$RIG_TURN" = 1 ] && launch turnserver turnserver -c "$RUN/turnserver.conf"
	wait_until "kamailio on TCP 5070 and TLS 5071" listening tcp:5070 tcp:5071 || fail_start
	for user in "${FAR_ENDS[@]}"; do start_far_end "$user" || fail_start; done
	wait_until "${ports[*]}" listening "${ports[@]}" || fail_start
	wait_until "far ends ${FAR_ENDS[*]} registered" registered "${FAR_ENDS[@]}" || fail_start
	if [ "$RIG_PULSE" = 1 ]; then
		wait_until "PulseAudio" pactl_rig info || fail_start
		pulse_devices_ready || fail_start
	fi
	say "up in $RUN: TLS sip:localhost:5071, TCP sip:127.0.0.1:5070, CA $RIG_PKI/ca.pem"
}

start_far_ends_registered() {
	local user ports=()
	for user in "${FAR_ENDS[@]}"; do
		start_far_end "$user" || return 1
		ports+=(tcp:"$(far_end_ctl_port "$user")")
	done
	wait_until "far ends ${FAR_ENDS[*]} registered" registered "${FAR_ENDS[@]}" || return 1
	wait_until "far end control ports" listening "${ports[@]}"
}

cmd_stop_all() {
	local file
	# far ends first (they unregister while the registrar is still there), the namespace last
	for file in "$PIDS"/baresip-*.pid; do stop_pid_file "$file"; done
	for file in "$PIDS"/*.pid; do
		case $(basename "$file") in netns.pid) ;; *) stop_pid_file "$file" ;; esac
	done
	[ -e "$PIDS/netns.pid" ] && stop_pid_file "$PIDS/netns.pid"
	rm -f "$ENVFILE"
	return 0
}

cmd_stop() {
	cmd_stop_all
	say "stopped ($RUN)"
}

cmd_status() {
	local file pid bad=0 found=0
	for file in "$PIDS"/*.pid; do
		found=1
		pid=$(cat "$file")
		if alive "$pid"; then
			echo "$(basename "$file" .pid) $pid running"
		else
			echo "$(basename "$file" .pid) $pid dead"
			bad=1
		fi
	done
	[ "$found" = 1 ] || { echo "not running"; return 1; }
	return $bad
}

cmd_exec() {  # replaces this shell, so "rig.sh exec ... &" yields the command's own pid
	[ $# -gt 0 ] || usage
	load_env
	local holder
	holder=$(netns_pid)
	[ -n "$holder" ] && exec nsenter -t "$holder" -n -- "$@"
	exec "$@"
}

# bsctl.py runs by its own #! line (the system's python3), not the first python3 on PATH: that
# may be a version manager's shim, which costs about a second a call, and the tests call it
# around every case.
cmd_ctl() {
	[ $# -ge 2 ] || usage
	local user=$1
	shift
	case " ${FAR_ENDS[*]} " in *" $user "*) ;; *) say "no far end $user"; exit 2 ;; esac
	in_ns "$RIG/tools/bsctl.py" --port "$(far_end_ctl_port "$user")" "$@"
}

cmd_hangup_all() {
	local user status=0
	for user in "${FAR_ENDS[@]}"; do
		in_ns "$RIG/tools/bsctl.py" --port "$(far_end_ctl_port "$user")" --hangup-all >/dev/null || status=1
	done
	return $status
}

cmd_stop_one() {
	[ -e "$PIDS/$1.pid" ] || { say "$1 is not running"; exit 1; }
	stop_pid_file "$PIDS/$1.pid"
}

cmd_start_one() {
	load_env
	[ -e "$PIDS/$1.pid" ] && alive "$(cat "$PIDS/$1.pid")" && { say "$1 is running already"; exit 1; }
	case $1 in
	kamailio)
		# the restarted registrar has an empty location table: re-register the far ends too
		local user
		for user in "${FAR_ENDS[@]}"; do
			[ -e "$PIDS/baresip-$user.pid" ] && stop_pid_file "$PIDS/baresip-$user.pid"
		done
		LOG_MARK=$(($(stat -c %s "$RUN/kamailio.log" 2>/dev/null || echo 0) + 1))
		start_kamailio
		wait_until "kamailio on TCP 5070 and TLS 5071" listening tcp:5070 tcp:5071 || exit 1
		start_far_ends_registered || exit 1
		;;
	baresip-1001 | baresip-1002)
		LOG_MARK=$(($(stat -c %s "$RUN/kamailio.log") + 1))
		start_far_end "${1#baresip-}"
		wait_until "$1 registered" registered "${1#baresip-}" || exit 1
		wait_until "$1 control port" listening tcp:"$(far_end_ctl_port "${1#baresip-}")" || exit 1
		;;
	turnserver)
		launch turnserver turnserver -c "$RUN/turnserver.conf"
		wait_until "coturn on UDP 8000" listening udp:8000 || exit 1
		;;
	*) say "cannot restart $1 alone"; exit 2 ;;
	esac
}

command=${1:-}
[ $# -ge 2 ] || usage
set_paths "$2"
shift 2
case $command in
start) cmd_start ;;
stop) cmd_stop ;;
status) cmd_status ;;
exec) cmd_exec "$@" ;;
ctl) cmd_ctl "$@" ;;
hangup-all) cmd_hangup_all ;;
stop-one) [ $# -eq 1 ] || usage; cmd_stop_one "$1" ;;
start-one) [ $# -eq 1 ] || usage; cmd_start_one "$1" ;;
*) usage ;;
esac
