#!/usr/bin/env bash
# Runs a binding's test program beside simulated terminals, then stops them.
# Usage: with_termsim.sh TERMSIM COMMAND [ARGUMENTS...]
#
# The command runs in a fresh work folder with:
#   TERMLINK_COM1          a terminal on a pty (its files in $TERMSIM_SERIAL_STORE, its
#                          exchange log in $TERMSIM_SERIAL_LOG); COM2 to COM9 name nothing
#   TERMLINK_USB_DIR       two USB terminals, term-00 and term-01 (their files in
#                          $TERMSIM_USB_STORE/term-00 and term-01, the log in $TERMSIM_USB_LOG)
# Both simulators keep their default contents and fixed clock (docs/termsim.md). The exit
# status is the command's.
set -uo pipefail

termsim=$(realpath "$1")
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/termlink-binding-test.XXXXXX")
pids=()

cleanup() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# wait_ready FILE LINES: up to 10 s for the simulator's ready file to list LINES entries.
wait_ready() {
    local tenths=100
    until [ -f "$1" ] && [ "$(wc -l <"$1")" -ge "$2" ]; do
        tenths=$((tenths - 1))
        if [ "$tenths" -le 0 ]; then
            echo "FATAL: the simulator did not start:" >&2
            cat "$work"/*.log >&2
            exit 1
        fi
        sleep 0.1
    done
}

for n in 2 3 4 5 6 7 8 9; do
    export "TERMLINK_COM$n=$work/no-such-port"
done

export TERMSIM_SERIAL_STORE="$work/serial-store" TERMSIM_SERIAL_LOG="$work/serial.log"
"$termsim" --serial --port 1 --store "$TERMSIM_SERIAL_STORE" --ready-file "$work/ready-serial" --log \
    >"$TERMSIM_SERIAL_LOG" 2>&1 &
pids+=($!)
wait_ready "$work/ready-serial" 1
export TERMLINK_COM1=$(head -n 1 "$work/ready-serial")

export TERMSIM_USB_STORE="$work/usb-store" TERMSIM_USB_LOG="$work/usb.log" TERMLINK_USB_DIR="$work/usb"
"$termsim" --usb "$TERMLINK_USB_DIR" --count 2 --store "$TERMSIM_USB_STORE" --ready-file "$work/ready-usb" --log \
    >"$TERMSIM_USB_LOG" 2>&1 &
pids+=($!)
wait_ready "$work/ready-usb" 2

mkdir "$work/pc"
cd "$work/pc" || exit 1
"$@"
