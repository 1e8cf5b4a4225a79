#!/usr/bin/env bash
# The termlink tool's progress bar: drawn on an interactive terminal (a pty here), absent when
# the output goes to a pipe or a file.
# Usage: progress_test.sh TERMLINK TERMSIM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cli_test_lib.sh"

# on_pty OUTPUT ARGS...: runs the tool with stdin, stdout and stderr on one pty; everything it
# wrote goes to OUTPUT. Status in $status.
on_pty() {
    local output=$1
    shift
    python3 - "$output" "$TERMLINK" "$@" <<'PYTHON'
import os, pty, sys
output, program, arguments = sys.argv[1], sys.argv[2], sys.argv[3:]
pid, fd = pty.fork()
if pid == 0:
    os.execv(program, [program] + arguments)
data = b""
while True:
    try:
        chunk = os.read(fd, 65536)
    except OSError:  # EIO: the child closed its side
        break
    if not chunk:
        break
    data += chunk
_, wait_status = os.waitpid(pid, 0)
open(output, "wb").write(data)
sys.exit(os.waitstatus_to_exitcode(wait_status))
PYTHON
    status=$?
}

start_serial_terminal 2
start_usb_terminals 2
head -c 200000 /dev/urandom >big.bin
second_selector=$("$TERMLINK" devices | awk '$1 == "1" { print $2 }')

echo "== on a terminal"
on_pty pty-put.txt -p 2 put big.bin
expect "put on a pty succeeds" test "$status" = 0
expect "put draws the bar" grep -q 'put big.bin \[#*-*\]  *[0-9]*%' pty-put.txt
expect "the bar reaches 100%" grep -q 'put big.bin \[##############################\] 100%' pty-put.txt
expect "the bar rises step by step" test "$(grep -o '\] *[0-9]*%' pty-put.txt | sort -u | wc -l)" -gt 10
expect "the bar is erased before the summary" grep -qE $'\r +\rsent big\\.bin' pty-put.txt

on_pty pty-get.txt -p 2 get big.bin big-back.bin
expect "get draws the bar" grep -q 'get big.bin \[##############################\] 100%' pty-get.txt
expect "the file arrived whole" cmp -s big.bin big-back.bin

# A USB link with a non-zero selector gets the two-argument progress callback.
on_pty pty-usb.txt -d "$second_selector" put big.bin
expect "a selected USB terminal draws the bar" grep -q 'put big.bin \[##############################\] 100%' pty-usb.txt

on_pty pty-ls.txt -p 2 ls
expect "ls shows its list after the bar" grep -q 'big\.bin' pty-ls.txt
on_pty pty-quick.txt -p 2 clock
expect "commands without transfers draw no bar" bash -c "! grep -q '\[' pty-quick.txt"

echo "== piped"
"$TERMLINK" -p 2 put big.bin 2>piped-err.txt | cat >piped-out.txt
expect "piped put succeeds" grep -q '^sent big\.bin' piped-out.txt
expect "no bar on stderr" test ! -s piped-err.txt
expect "no carriage return anywhere" bash -c "! grep -q $'\r' piped-out.txt piped-err.txt"
"$TERMLINK" -p 2 get big.bin piped-back.bin >redirected.txt 2>&1
expect "no bar when redirected to a file" bash -c "! grep -q '\[' redirected.txt"

finish
