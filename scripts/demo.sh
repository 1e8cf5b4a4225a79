#!/usr/bin/env bash
# The README demo: a simulated terminal (termsim) and a short session with the termlink tool.
# On a fresh machine it installs the Debian packages and builds the native preset first.
#   scripts/demo.sh          the terminal on a serial port (a pty that COM1 names)
#   scripts/demo.sh --usb    four USB terminals (device folders), served at once by termlink dock
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=serial
case "${1:-}" in
    "") ;;
    --usb) mode=usb ;;
    -h | --help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: scripts/demo.sh [--usb]" >&2; exit 2 ;;
esac

# Colours only on a terminal.
bold="" cyan="" plain=""
if [ -t 1 ]; then
    bold=$'\033[1m' cyan=$'\033[36m' plain=$'\033[0m'
fi
heading() { printf '\n%s== %s%s\n' "$bold" "$*" "$plain"; }

heading "Setting up (Debian packages, native build)"
./scripts/setup.sh
mkdir -p build
# Only what the demo runs: the tool, the simulator and the library they load. The build's
# progress lines show as it goes; the whole log is kept.
if ! { cmake --preset native >build/demo-configure.log 2>&1 || { cat build/demo-configure.log; false; }; } ||
    ! cmake --build --preset native -j "${TERMLINK_JOBS:-2}" --target termlink_cli termsim 2>&1 |
        tee build/demo-build.log | { grep --line-buffered -E '^\[[0-9]+/[0-9]+\]|error' | cut -c1-100 || true; }; then
    tail -40 build/demo-build.log
    echo "demo: the build failed; the whole log is build/demo-build.log" >&2
    exit 1
fi
echo "built: build/native/bin/termlink, build/native/bin/termsim"
export PATH="$root/build/native/bin:$PATH"

work=$(mktemp -d "${TMPDIR:-/tmp}/termlink-demo.XXXXXX")
simulator=""
stop_simulator() {
    if [ -n "$simulator" ]; then
        kill "$simulator" 2>/dev/null || true
        wait "$simulator" 2>/dev/null || true
        simulator=""
        echo "termsim stopped"
    fi
}
trap 'stop_simulator; rm -rf "$work"' EXIT
cd "$work"

# The library finds a serial port n through TERMLINK_COM<n> and USB terminals in the folder
# TERMLINK_USB_DIR; an empty folder means "no USB terminal".
mkdir -p no-usb usb
export TERMLINK_USB_DIR="$work/no-usb"
heading "Starting the simulated terminal ($mode)"
if [ "$mode" = serial ]; then
    termsim --serial --port 1 --ready-file ready >termsim.log 2>&1 &
else
    termsim --usb "$work/usb" --count 4 --ready-file ready >termsim.log 2>&1 &
fi
simulator=$!
for _ in $(seq 100); do
    [ -s ready ] && break
    kill -0 "$simulator" 2>/dev/null || { cat termsim.log; exit 1; }
    sleep 0.1
done
[ -s ready ] || { echo "demo: termsim did not come up" >&2; cat termsim.log; exit 1; }
if [ "$mode" = serial ]; then
    export TERMLINK_COM1
    TERMLINK_COM1=$(head -n 1 ready)
    echo "termsim serves COM1 on $TERMLINK_COM1"
else
    export TERMLINK_USB_DIR="$work/usb"
    echo "termsim serves four USB terminals in $TERMLINK_USB_DIR"
fi

# step COMMAND...: shows the command, then runs it.
step() {
    printf '\n%s$ %s%s\n' "$cyan" "$*" "$plain"
    "$@"
}

heading "Finding the terminal"
step termlink ports
step termlink devices
step termlink ls

heading "A table: text form to DBF, to the terminal and back"
printf 'METER:C 10 0\r\nREADING:N 10 1\r\nREAD_ON:D 8 0\r\n\r\nM-0001,12345.6,20240601\r\nM-0002,802.0,20240602\r\n' >meters.txt
step cat meters.txt
step termlink txt2dbf meters.txt meters.dbf
step termlink put meters.dbf
step termlink ls
step termlink get meters.dbf back/
step cmp meters.dbf back/meters.dbf && echo "the file came back byte for byte"
step termlink dbf2txt back/meters.dbf back/meters.txt
step cmp meters.txt back/meters.txt && echo "the text form is the same as the one we started from"

if [ "$mode" = usb ]; then
    heading "Several terminals: -d picks one by its device path (or its selector)"
    second=$(sed -n 2p ready)
    step termlink -d "$second" put meters.txt
    step termlink -d "$second" ls
    step termlink ls
fi

if [ "$mode" = usb ]; then
    heading "An office dock: every terminal served at once, each on its own thread"
    # Route files for every terminal and one for terminal 12345680 alone; readings on each
    # terminal to hand in.
    mkdir -p office/out/all office/out/12345680
    cp meters.dbf office/out/all/route.dbf
    echo "only for terminal 12345680" >office/out/12345680/note.txt
    n=0
    while read -r path; do
        printf 'M-%04d,%d.5,20240601\r\n' "$n" "$((1000 + n))" >"reads-$n.txt"
        termlink -d "$path" put "reads-$n.txt" >/dev/null
        n=$((n + 1))
    done <ready
    step termlink dock office --once
    step cat office/dock.log
    step find office/in -type f
fi

heading "The terminal's clock"
step termlink clock
step termlink clock set now
step termlink clock

heading "When something goes wrong"
step termlink get no-such-file.dbf || echo "(exit status $?)"
step termlink error -103

heading "Done"
stop_simulator
