#!/usr/bin/env bash
# The termlink tool's progress bar: drawn on an interactive terminal (a pty here), absent when
# the output goes to a pipe or a file.
# Usage: progress_test.sh TERMLINK TERMSIM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cli_test_lib.sh"

# on_pty OUTPUT COLUMNS ARGS...: runs the tool with stdin, stdout and stderr on one pty of
# COLUMNS columns; everything it wrote goes to OUTPUT. Status in $status.
on_pty() {
    local output=$1 columns=$2
    shift 2
    run_on_pty "$output" "$columns" "" "$@"
}

# run_on_pty OUTPUT COLUMNS INTERRUPT ARGS...: one run of the tool through on_pty.py. The serial
# handshake allows the terminal 20 ms to echo, which a loaded machine can miss: a run that failed
# with ProtocolError before drawing anything is tried again, up to three times in all. A run that
# fails otherwise shows what it wrote and the simulator's last steps.
run_on_pty() {
    local output=$1 columns=$2 interrupt=$3 attempt
    shift 3
    for attempt in 1 2 3; do
        python3 "$here/on_pty.py" "$output" "$columns" "$interrupt" "$TERMLINK" "$@"
        status=$?
        [ "$status" = 1 ] && grep -q '(ProtocolError, -103)' "$output" && ! grep -q '% \[' "$output" ||
            break
        echo "note: termlink $* missed the handshake (attempt $attempt)"
    done
    case $status in
    0 | 130 | 143) ;;
    *)
        echo "  --- termlink $* ended with $status; it wrote:"
        tr '\r' '\n' <"$output" | tail -n 8 | cat -v | sed 's/^/  /'
        show_simulator_steps
        ;;
    esac
}

# widest_progress FILE: the widest progress line the tool drew (each carriage return starts one).
widest_progress() {
    python3 -c '
import re, sys
text = open(sys.argv[1], "rb").read().decode("utf-8", "replace")
print(max(len(part) for part in re.split("[\r\n]", text) if "%" in part))' "$1"
}

# A serial terminal as slow as a real line (four times 115200 baud: 46,080 bytes a second, so
# that the file below takes a second and a transfer can be caught half-way), and two USB
# terminals.
start_serial_terminal 2 --baud 460800 --idle-timeout 500
start_usb_terminals 2
head -c 46080 /dev/urandom >big.bin
second_selector=$("$TERMLINK" devices | awk '$1 == "1" { print $2 }')

echo "== on a terminal"
on_pty pty-put.txt 120 -p 2 put big.bin
expect "put on a pty succeeds" test "$status" = 0
expect "put draws the bar" grep -qE 'put big\.bin +[0-9]+% \[#*-*\]  [0-9.]+ KiB / 45\.0 KiB' pty-put.txt
expect "the bar reaches 100%" grep -qE 'put big\.bin 100% \[#+\]  45\.0 KiB / 45\.0 KiB' pty-put.txt
expect "the line shows the rate and the time left" grep -qE '(bytes|KiB)/s  0:0[0-9] left' pty-put.txt
expect "the bar rises step by step" test "$(grep -oE '[0-9]+% \[' pty-put.txt | sort -u | wc -l)" -gt 10
expect "the bar is erased before the summary" grep -qE $'\r +\rsent big\\.bin' pty-put.txt
expect "the summary gives the time and the rate" grep -qE 'sent big\.bin .*\(46080 bytes in [0-9.]+ s, [0-9.]+ KiB/s\)' pty-put.txt
expect "the transfer is as slow as the simulated line (46080 bytes at 46080 bytes/s)" \
    grep -qE 'in ([1-9]\.[0-9]) s' pty-put.txt

on_pty pty-get.txt 120 -p 2 get big.bin big-back.bin
expect "get draws the bar with the terminal's size of the file" grep -qE 'get big\.bin 100% \[#+\]  45\.0 KiB / 45\.0 KiB' pty-get.txt
expect "the file arrived whole" cmp -s big.bin big-back.bin

echo "== narrow and wide terminals"
on_pty pty-narrow.txt 40 -p 2 get big.bin narrow.bin
expect "a 40-column terminal gets lines of at most 39 columns" test "$(widest_progress pty-narrow.txt)" -le 39
expect "the narrow line keeps the share and the sizes" grep -qE 'get big\.bin 100%  45\.0 KiB / 45\.0 KiB' pty-narrow.txt
on_pty pty-tiny.txt 20 -p 2 get big.bin tiny.bin
expect "a 20-column terminal gets lines of at most 19 columns" test "$(widest_progress pty-tiny.txt)" -le 19
on_pty pty-wide.txt 200 -p 2 get big.bin wide.bin
expect "a wide terminal gets the whole bar" grep -qE 'get big\.bin 100% \[#{30}\]' pty-wide.txt
on_pty pty-quiet.txt 120 -q -p 2 get big.bin quiet.bin
expect "-q draws nothing and says nothing" test ! -s pty-quiet.txt
expect "-q still fetches the file" cmp -s big.bin quiet.bin

# A USB link with a non-zero selector gets the two-argument progress callback.
on_pty pty-usb.txt 120 -d "$second_selector" put big.bin
expect "a selected USB terminal draws the bar" grep -qE 'put big\.bin 100% \[#+\]' pty-usb.txt

on_pty pty-ls.txt 120 -p 2 ls
expect "ls shows its list after the bar" grep -q 'big\.bin' pty-ls.txt
on_pty pty-quick.txt 120 -p 2 clock
expect "commands without transfers draw no bar" bash -c "! grep -q '\[' pty-quick.txt"

echo "== interrupted"
# interrupt SIGNAL WHEN OUTPUT ARGS...: runs the tool on a pty, sends SIGNAL once the file WHEN
# holds some bytes (% once the bar shows 1 to 89 %, @SECONDS after that time), and waits for
# the end. Status in $status. A fetched file reaches the disk in batches of blocks, so its part
# file may stay empty until the end: transfers of files are interrupted by their bar.
interrupt() {
    local signal=$1 part=$2 output=$3
    shift 3
    run_on_pty "$output" 80 "$signal:$part" "$@"
}
for signal in INT TERM; do
    rm -f cut.bin cut.bin.termlink-part
    interrupt "$signal" % pty-cut-$signal.txt -p 2 get big.bin cut.bin
    want=$([ "$signal" = INT ] && echo 130 || echo 143)
    expect "SIG$signal during get ends it with $want" test "$status" = "$want"
    expect "SIG$signal during get leaves no part file" test ! -e cut.bin.termlink-part -a ! -e cut.bin
    expect "SIG$signal during get clears the progress line" grep -qE $'\r +\rtermlink: interrupted' pty-cut-$signal.txt
done
# mem read holds the block in memory until it is whole: half-way there is no file yet.
interrupt INT @0.5 pty-cut-mem.txt -p 2 mem read 1 0 40000 memory.bin
expect "Ctrl-C during mem read ends it with 130 and leaves no file" \
    test "$status" = 130 -a ! -e memory.bin.termlink-part -a ! -e memory.bin
interrupt INT % pty-cut-folder.txt -p 2 get big.bin cut-into/
expect "Ctrl-C during get into a new folder leaves no folder" test "$status" = 130 -a ! -e cut-into
interrupt INT records.bin.termlink-part pty-cut-rec.txt -p 2 records get 0 500 records.bin
expect "Ctrl-C during records get leaves no part file" test "$status" = 130 -a ! -e records.bin.termlink-part

echo "== piped"
"$TERMLINK" -p 2 put big.bin 2>piped-err.txt | cat >piped-out.txt
expect "piped put succeeds" grep -q '^sent big\.bin' piped-out.txt
expect "no bar on stderr" test ! -s piped-err.txt
expect "no carriage return anywhere" bash -c "! grep -q $'\r' piped-out.txt piped-err.txt"
"$TERMLINK" -p 2 get big.bin piped-back.bin >redirected.txt 2>&1
expect "no bar when redirected to a file" bash -c "! grep -q '\[' redirected.txt"

finish
