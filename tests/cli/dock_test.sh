#!/usr/bin/env bash
# termlink dock with eight USB terminals: every file arrives where it belongs, byte for byte,
# on both sides; a terminal pulled out in the middle of a fetch leaves no file behind that looks
# complete and, put back, completes; the log holds one line per action; --once exit codes; a
# terminal whose number is no safe folder name writes nothing outside the office folder.
# Usage: dock_test.sh TERMLINK TERMSIM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cli_test_lib.sh"

today=$(date +%Y-%m-%d)
office="$WORK/office"
store="$WORK/store"
number_of() { echo $((12345678 + $1)); }

# wait_until SECONDS CONDITION...: polls the condition every tenth of a second.
wait_until() {
    local tenths=$(($1 * 10))
    shift
    until "$@"; do
        tenths=$((tenths - 1))
        [ "$tenths" -le 0 ] && return 1
        sleep 0.1
    done
}

echo "== nothing docked"
check "--once with no terminal attached" 0 '^No terminal was docked\.$' '' -- dock "$office" --once
expect "the office folder and its log are made" test -f "$office/dock.log"

echo "== eight USB terminals, one pulled out while it hands in a large file"
# Each terminal holds its readings; terminal 3 also a large file that takes a few seconds at
# this block size and answer delay, long enough to pull it out in the middle.
for k in 0 1 2 3 4 5 6 7; do
    mkdir -p "$store/term-0$k"
    head -c $((700 + 97 * k)) /dev/urandom >"$store/term-0$k/reads-$k.dat"
    mkdir -p "$office/out/$(number_of $k)"
    echo "own route of terminal $k" >"$office/out/$(number_of $k)/own-$k.txt"
done
head -c 160000 /dev/urandom >"$store/term-03/big.dat"
cp "$store/term-03/big.dat" "$WORK/big.dat"
mkdir -p "$office/out/all"
head -c 3000 /dev/urandom >"$office/out/all/route.dbf"

# termsim takes plug and unplug commands on its standard input: a FIFO held open on fd 3.
mkfifo "$WORK/plug"
mkdir -p "$WORK/usb"
"$TERMSIM" --usb "$WORK/usb" --count 8 --store "$store" --block-size 256 --answer-delay 5 \
    --ready-file "$WORK/ready-usb" <"$WORK/plug" >"$WORK/termsim-usb.log" 2>&1 &
simulator_pids+=($!)
exec 3>"$WORK/plug"
wait_for_file "$WORK/ready-usb"
export TERMLINK_USB_DIR="$WORK/usb"
pulled=$(sed -n 4p "$WORK/ready-usb")
pulled_key="usb:$(python3 -c '
import sys
total = 0
for i, c in enumerate(sys.argv[1].upper().encode()):
    c = c - 256 if c > 127 else c
    total += i * (c - 48)
total = (total + 2**31) % 2**32 - 2**31
print(total if total != 0 else 1)' "$pulled")"
pulled_number=$(number_of 3)

"$TERMLINK" dock "$office" >"$WORK/dock.out" 2>"$WORK/dock.err" </dev/null &
dock_pid=$!
fetching_big() { grep -q "^$pulled_key $pulled_number fetch big\.dat$" "$WORK/dock.out"; }
expect "terminal 3 starts handing in its large file" wait_until 30 fetching_big
sleep 0.5
echo "unplug term-03" >&3
unplugged() { grep -q '^termsim: term-03 unplugged$' "$WORK/termsim-usb.log"; }
expect "termsim pulls terminal 3 out" wait_until 10 unplugged
failed_once() { grep -q "^$pulled_key $pulled_number failed: " "$WORK/dock.out"; }
expect "the dock sees its job fail" wait_until 10 failed_once
expect "the large file is not in the office" test ! -e "$office/in/$pulled_number/$today/big.dat"
expect "nor is its part file" test -z "$(find "$office" -name '*.termlink-part')"
sleep 1.5  # the dock lists the terminals every second: it sees terminal 3 gone
echo "plug term-03" >&3
done_count() { [ "$(grep -c ' done - unplug$' "$WORK/dock.out")" -ge 8 ]; }
expect "every terminal ends done, terminal 3 on its second docking" wait_until 60 done_count
kill -INT "$dock_pid"
wait "$dock_pid"
dock_status=$?
expect "Ctrl-C ends the dock with status 0" test "$dock_status" = 0
expect "the summary counts the eight terminals and nine jobs" \
    grep -q '^docked 8 terminals (9 jobs): 8 done, 0 failed, 0 stopped$' "$WORK/dock.out"
expect "the dock said nothing on stderr" test ! -s "$WORK/dock.err"

for k in 0 1 2 3 4 5 6 7; do
    n=$(number_of "$k")
    expect "terminal $k got the common route file" cmp -s "$office/out/all/route.dbf" "$store/term-0$k/route.dbf"
    expect "terminal $k got its own file" cmp -s "$office/out/$n/own-$k.txt" "$store/term-0$k/own-$k.txt"
    expect "terminal $k did not get another terminal's file" \
        test "$(ls "$store/term-0$k" | grep -c '^own-')" = 1
    expect "the readings of terminal $k are in its folder" \
        cmp -s "$store/term-0$k/reads-$k.dat" "$office/in/$n/$today/reads-$k.dat"
    expect "files handed out are not fetched back from terminal $k" \
        test ! -e "$office/in/$n/$today/route.dbf" -a ! -e "$office/in/$n/$today/own-$k.txt"
done
expect "the large file arrived whole after the re-docking" cmp -s "$WORK/big.dat" "$office/in/$pulled_number/$today/big.dat"
expect "no part file is left" test -z "$(find "$office" -name '*.termlink-part')"

log="$office/dock.log"
expect "every log line has time, terminal, action, bytes and result" \
    awk -F'\t' 'NF != 5 || $1 !~ /^[0-9-]+ [0-9:]+$/ || $4 !~ /^[0-9]+$/ { bad = 1 } END { exit bad }' "$log"
for k in 0 1 2 4 5 6 7; do
    n=$(number_of "$k")
    # read number, set clock, send own file, send route file, fetch readings
    expect "five log lines for terminal $k" test "$(grep -c "	$n	" "$log")" = 5
    expect "the log counts the bytes of its readings" grep -q "	$n	fetch reads-$k.dat	$((700 + 97 * k))	ok$" "$log"
done
expect "the log shows the route file sent with its size" grep -q "	12345678	send route.dbf	3000	ok$" "$log"
expect "the log shows the pulled fetch failing" grep -q "	$pulled_number	fetch big.dat	0	failed: " "$log"
expect "the log shows the re-docked terminal's files kept" \
    grep -q "	$pulled_number	send route.dbf	0	skipped: the terminal has it$" "$log"
expect "the log shows the large file fetched at last" grep -q "	$pulled_number	fetch big.dat	160000	ok$" "$log"

echo "== Ctrl-C while a large file is handed in"
rm "$office/in/$pulled_number/$today/big.dat"
"$TERMLINK" dock "$office" --fetch big.dat >"$WORK/dock.out" 2>"$WORK/dock.err" </dev/null &
dock_pid=$!
expect "terminal 3 starts handing in its large file" wait_until 30 fetching_big
kill -INT "$dock_pid"
wait "$dock_pid"
expect "Ctrl-C lets the transfer end and exits 0" test $? = 0
expect "the dock says it is stopping" grep -q '^stopping: the transfers under way finish first (Ctrl-C again ends at once)$' "$WORK/dock.out"
expect "the summary shows terminal 3 stopped" grep -Eq '^docked 8 terminals \(8 jobs\): [0-9] done, 0 failed, [1-8] stopped$' "$WORK/dock.out"
expect "the file under way arrived whole" cmp -s "$WORK/big.dat" "$office/in/$pulled_number/$today/big.dat"
rm "$office/in/$pulled_number/$today/big.dat"
"$TERMLINK" dock "$office" --fetch big.dat >"$WORK/dock.out" 2>"$WORK/dock.err" </dev/null &
dock_pid=$!
expect "terminal 3 starts handing in its large file again" wait_until 30 fetching_big
kill -INT "$dock_pid"
# The second Ctrl-C comes once the first was taken (two signals still pending would be one).
stopping() { grep -q '^stopping: ' "$WORK/dock.out"; }
expect "the first Ctrl-C is taken while the file is under way" wait_until 30 stopping
kill -INT "$dock_pid"
wait "$dock_pid"
expect "a second Ctrl-C ends the dock at once with status 130" test $? = 130
expect "and leaves neither the file nor its part file" \
    test ! -e "$office/in/$pulled_number/$today/big.dat" -a -z "$(find "$office" -name '*.termlink-part')"
sleep 3  # terminal 3 gives the abandoned command up

echo "== --once"
check "--once over terminals that have everything" 0 '^docked 8 terminals \(8 jobs\): 8 done, 0 failed' '' \
    -- dock "$office" --once --fetch 'none-*'
expect "--fetch picks no file" test "$(ls "$office/in/12345678/$today")" = "reads-0.dat"
check "--once --force sends again" 0 '^sent 16 files' '' -- dock "$office" --once --force --fetch 'x'
touch "$office/out/12345679/a-name-far-too-long-for-the-terminal.txt"
check "--once with a failed terminal exits 1" 1 '^docked 8 terminals.*7 done, 1 failed' \
    '^termlink: dock: 1 of 8 terminals failed' -- dock "$office" --once --fetch 'x'
expect "the log names the refused file" grep -q "	12345679	send a-name-far-too-long-for-the-terminal.txt	0	failed: " "$log"
rm "$office/out/12345679/a-name-far-too-long-for-the-terminal.txt"

echo "== on an interactive terminal"
python3 "$here/on_pty.py" "$WORK/dock-pty.txt" 120 INT:@2 "$TERMLINK" dock "$office" --fetch x
expect "Ctrl-C on a terminal ends the dock with status 0" test $? = 0
expect "the table has its heading" grep -aq 'NUMBER *LINK *ACTION *PROGRESS *STATE' "$WORK/dock-pty.txt"
expect "the table has a row per terminal" \
    test "$(grep -ac $'^\r\x1b\[2K[0-9]\{8\} \+usb:' "$WORK/dock-pty.txt")" -ge 8
expect "the table's last line says it is stopping" \
    grep -aq $'\r\x1b\[2Kstopping: the transfers under way finish first' "$WORK/dock-pty.txt"
exec 3>&-
stop_terminals

echo "== a terminal whose number is no safe folder name"
start_usb_terminals 1 --sys-item 6=../escape
check "the terminal fails, nothing is written for it" 1 'failed: cannot name a folder' 'terminals failed' \
    -- dock "$office" --once
expect "nothing outside the office folder" test ! -e "$WORK/escape" -a ! -e "$office/escape"
expect "the log shows the number escaped as it came" grep -q "	\.\./escape	read number	0	failed: cannot name a folder" "$log"

finish
