# Shared steps of the command-line tool's end-to-end tests; sourced, not run.
#
#   . cli_test_lib.sh TERMLINK TERMSIM      the tool and the simulator under test
#   start_serial_terminal PORT [ARGS...]    termsim on a pty; TERMLINK_COM<PORT> names it
#   start_usb_terminals COUNT [ARGS...]     termsim device folders; TERMLINK_USB_DIR names them
#   stop_terminals                          stops every simulator this test started
#   run_cli ARGS...                         runs the tool: $status, $WORK/out, $WORK/err
#   check NAME STATUS OUT-PATTERN ERR-PATTERN -- ARGS...
#                                           one table row: run_cli ARGS and compare (extended
#                                           regular expressions; '' means "must be empty")
#   show_simulator_steps                    the simulators' last logged steps (after a failure)
#   finish                                  prints the summary, exits 1 when a check failed
#
# Each test runs in a fresh folder ($WORK) with its own environment: COM1 to COM9 name
# nothing and the USB folder is empty, so no test ever touches the machine's real ports.

set -uo pipefail

TERMLINK=$(realpath "$1")
TERMSIM=$(realpath "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/termlink-cli-test.XXXXXX")
cd "$WORK" || exit 1

# Messages of the library are GBK; the tool shows them in the locale's encoding.
export LC_ALL=C.UTF-8
unset LANG LANGUAGE
for n in 1 2 3 4 5 6 7 8 9; do
    export "TERMLINK_COM$n=$WORK/no-such-port"
done
mkdir -p "$WORK/no-usb"
export TERMLINK_USB_DIR="$WORK/no-usb"

failures=0
checks=0
simulator_pids=()

stop_terminals() {
    local pid
    for pid in "${simulator_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    simulator_pids=()
}

cleanup() {
    stop_terminals
    cd / && rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# wait_for_file FILE: up to 10 s for the simulator's ready file.
wait_for_file() {
    local tenths=100
    while [ ! -s "$1" ]; do
        tenths=$((tenths - 1))
        if [ "$tenths" -le 0 ]; then
            echo "FATAL: $1 did not appear; simulator output:" >&2
            cat "$WORK"/termsim-*.log >&2
            exit 1
        fi
        sleep 0.1
    done
}

start_serial_terminal() {
    local port=$1
    shift
    local ready="$WORK/ready-com$port"
    rm -f "$ready"
    "$TERMSIM" --serial --port "$port" --ready-file "$ready" --log "$@" >"$WORK/termsim-com$port.log" 2>&1 &
    simulator_pids+=($!)
    wait_for_file "$ready"
    export "TERMLINK_COM$port=$(head -n 1 "$ready")"
}

start_usb_terminals() {
    local count=$1
    shift
    local root="$WORK/usb"
    local ready="$WORK/ready-usb"
    mkdir -p "$root"
    rm -f "$ready"
    "$TERMSIM" --usb "$root" --count "$count" --ready-file "$ready" --log "$@" >"$WORK/termsim-usb.log" 2>&1 &
    simulator_pids+=($!)
    wait_for_file "$ready"
    export TERMLINK_USB_DIR="$root"
}

run_cli() {
    "$TERMLINK" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null
    status=$?
}

fail() {
    failures=$((failures + 1))
    echo "FAIL: $*"
}

# matches FILE PATTERN: '' wants an empty file, anything else an extended regex match.
matches() {
    if [ -z "$2" ]; then
        [ ! -s "$1" ]
    else
        grep -Eq -- "$2" "$1"
    fi
}

# show_simulator_steps: the last exchange steps each simulator logged (after a failed run).
show_simulator_steps() {
    local log
    for log in "$WORK"/termsim-*.log; do
        [ -f "$log" ] || continue
        echo "  --- last exchange steps of ${log##*/}:"
        tail -n 12 "$log" | sed 's/^/  /'
    done
}

check() {
    local name=$1 want_status=$2 want_out=$3 want_err=$4
    shift 4
    [ "$1" = "--" ] && shift
    checks=$((checks + 1))
    run_cli "$@"
    local problems=""
    [ "$status" = "$want_status" ] || problems+=" status $status (wanted $want_status);"
    matches "$WORK/out" "$want_out" || problems+=" stdout does not match /$want_out/;"
    matches "$WORK/err" "$want_err" || problems+=" stderr does not match /$want_err/;"
    if [ -n "$problems" ]; then
        fail "$name: termlink $*:$problems"
        echo "  --- stdout:"; sed 's/^/  /' "$WORK/out"
        echo "  --- stderr:"; sed 's/^/  /' "$WORK/err"
        show_simulator_steps
    else
        echo "ok: $name"
    fi
}

# expect NAME CONDITION...: a condition about files left behind.
expect() {
    local name=$1
    shift
    checks=$((checks + 1))
    if "$@"; then
        echo "ok: $name"
    else
        fail "$name: [$*] does not hold"
    fi
}

finish() {
    echo "$checks checks, $failures failed"
    [ "$failures" = 0 ]
    exit $?
}
