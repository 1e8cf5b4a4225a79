#!/usr/bin/env bash
# Brings the wine test prefix up, keeping whatever is up already:
#   - creates and configures the prefix once (headless windows, the serial ports of
#     wine-env.sh), reused by later runs;
#   - starts a persistent server for it, so that each test program starts in milliseconds;
#   - serves the serial pairs (socat) whose two ends the ports COMn and COM(n+10) name.
# The ports for native peers (COM20..COM23) are linked by link-port.sh when a peer runs.
# Usage: prefix-up.sh [PREFIX]     (without PREFIX: see wine-env.sh)
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
. "$here/wine-env.sh"
if [ $# -ge 1 ]; then
    export TERMLINK_WINEPREFIX="$1"
fi
termlink_wine_setup "$PWD"
termlink_wine_runnable || exit $?

# Raise when the registry written below changes: prefixes made before are reconfigured.
configuration_version=5

[ -d "$TERMLINK_TTYS" ] && [ -d "$TERMLINK_WINE_STATE" ] ||
    mkdir -p "$WINEPREFIX" "$TERMLINK_TTYS" "$TERMLINK_WINE_STATE"
log="$TERMLINK_WINE_STATE/prefix.log"
dosdevices="$WINEPREFIX/dosdevices"

# One bringing-up at a time (fd 9). Every process started from here closes fd 9, or the lock
# would live as long as the server and the pairs.
exec 9>"$TERMLINK_WINE_STATE/lock"
flock 9

say() { echo "wine prefix: $*" >&2; }

wait_for() {  # wait_for TENTHS TEST-ARGS...: polls `test` until true or the time is up
    local tenths=$1
    shift
    while ! test "$@"; do
        tenths=$((tenths - 1))
        if [ "$tenths" -le 0 ]; then
            return 1
        fi
        sleep 0.1
    done
}

served_ports() {  # PORT:UNIX-PATH for each port of the port map
    local n
    for n in $TERMLINK_WINE_PAIRS; do
        echo "$n:$TERMLINK_TTYS/com$n"
        echo "$((n + 10)):$TERMLINK_TTYS/peer$n"
    done
    for n in $TERMLINK_WINE_NATIVE_PORTS; do
        echo "$n:$TERMLINK_TTYS/com$n"
    done
}

is_served() {
    local entry
    for entry in $(served_ports); do
        if [ "$1" -eq "${entry%%:*}" ]; then
            return 0
        fi
    done
    return 1
}

# At each server start wine gives the machine's own serial ports (/dev/ttyS*, then ttyUSB*,
# ttyACM*, each counted from 0 while present) the port numbers 1, 2, ... that the port map
# below does not name. A real folder in their place cannot be replaced by wine's link, so those
# ports open nothing: CreateFileA fails with "access denied", as for a port someone else holds.
# COM1 is always such a folder.
machine_port_numbers() {
    local count=0 device i n=1
    for device in /dev/ttyS /dev/ttyUSB /dev/ttyACM; do
        i=0
        while [ -e "$device$i" ]; do
            count=$((count + 1))
            i=$((i + 1))
        done
    done
    echo 1
    while [ "$count" -gt 0 ]; do
        while is_served "$n"; do
            n=$((n + 1))
        done
        [ "$n" -eq 1 ] || echo "$n"
        n=$((n + 1))
        count=$((count - 1))
    done
}

block_machine_ports() {
    local n
    for n in $(machine_port_numbers); do
        if [ -L "$dosdevices/com$n" ] || [ ! -d "$dosdevices/com$n" ]; then
            rm -f "$dosdevices/com$n"
            mkdir "$dosdevices/com$n"
        fi
    done
}

configure_prefix() {
    local entry
    {
        echo 'REGEDIT4'
        echo
        echo '[HKEY_CURRENT_USER\Software\Wine\Drivers]'
        echo '"Graphics"="null"'
        echo
        # Only the served ports are named: a named port without a device behind it would
        # still open (as wine's own device object), where a missing port must fail.
        echo '[-HKEY_LOCAL_MACHINE\Software\Wine\Ports]'
        echo '[HKEY_LOCAL_MACHINE\Software\Wine\Ports]'
        for entry in $(served_ports); do
            echo "\"COM${entry%%:*}\"=\"${entry#*:}\""
        done
    } >"$TERMLINK_WINE_STATE/configuration.reg"
    (cd "$TERMLINK_WINE_STATE" &&
        termlink_wine reg import configuration.reg </dev/null >>"$log" 2>&1 9>&-)
    # The graphics driver and the port map are read when a server session starts.
    termlink_wineserver -k >>"$log" 2>&1 9>&- || true
    termlink_wineserver -w >>"$log" 2>&1 9>&- || true
    # Links of an earlier map stay unless removed; wine writes those of this map again.
    find "$dosdevices" -maxdepth 1 -type l -name 'com*' -delete
    echo "$configuration_version" >"$TERMLINK_WINE_STATE/configured"
}

start_server() {
    local status=0 entry
    termlink_wineserver -p </dev/null >>"$log" 2>&1 9>&- || status=$?
    case $status in
        0) ;;            # started now
        2) return 0 ;;   # already running for this prefix
        *) say "wineserver failed ($status), see $log"; return 1 ;;
    esac
    # The first program starts wine's services; their serial driver writes the links of the
    # port map again. Removed first, each link's return shows that the driver is past it.
    for entry in $(served_ports); do
        rm -f "$dosdevices/com${entry%%:*}"
    done
    # Started here, the services never hold the output pipes of a test runner.
    termlink_wine cmd.exe /c exit </dev/null >>"$log" 2>&1 9>&- || true
    for entry in $(served_ports); do
        wait_for 150 -L "$dosdevices/com${entry%%:*}" ||
            { say "wine did not map COM${entry%%:*}, see $log"; return 1; }
    done
}

pair_alive() {
    local n=$1 pid
    read -r pid 2>/dev/null <"$TERMLINK_WINE_STATE/socat$n.pid" || return 1
    kill -0 "$pid" 2>/dev/null && [ -e "$TERMLINK_TTYS/com$n" ] && [ -e "$TERMLINK_TTYS/peer$n" ]
}

start_pair() {
    local n=$1
    rm -f "$TERMLINK_TTYS/com$n" "$TERMLINK_TTYS/peer$n"
    setsid socat "pty,raw,echo=0,link=$TERMLINK_TTYS/com$n" \
        "pty,raw,echo=0,link=$TERMLINK_TTYS/peer$n" </dev/null >>"$log" 2>&1 9>&- &
    echo $! >"$TERMLINK_WINE_STATE/socat$n.pid"
}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "creating $WINEPREFIX (once)"
    termlink_wine wineboot --init </dev/null >>"$log" 2>&1 9>&-
fi
version=""
read -r version 2>/dev/null <"$TERMLINK_WINE_STATE/configured" || true
if [ "$version" != "$configuration_version" ]; then
    configure_prefix
fi
block_machine_ports
start_server

started=""
for n in $TERMLINK_WINE_PAIRS; do
    if ! pair_alive "$n"; then
        start_pair "$n"
        started="$started $n"
    fi
done
for n in $started; do
    wait_for 50 -e "$TERMLINK_TTYS/com$n" && wait_for 50 -e "$TERMLINK_TTYS/peer$n" ||
        { say "serial pair $n did not come up, see $log"; exit 1; }
done
