#!/usr/bin/env bash
# The termlink tool with USB terminals: finding them, listing them, and picking one of several
# by selector or path.
# Usage: usb_test.sh TERMLINK TERMSIM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cli_test_lib.sh"

# The selector of a device path, computed as the library documents it (tlHashDeviceName).
selector_of() {
    python3 -c '
import sys
total = 0
for i, c in enumerate(sys.argv[1].upper().encode()):
    c = c - 256 if c > 127 else c
    total += i * (c - 48)
total = (total + 2**31) % 2**32 - 2**31
print(total if total != 0 else 1)' "$1"
}

echo "== no terminal at all"
check "ports when nothing answers" 1 '' '^termlink: ports: 设备不存在 \(NoDevice, -107\)' -- ports
check "devices when none is attached" 0 '^No USB terminal attached\.$' '' -- devices
check "a command without -p when nothing answers" 1 '' 'no terminal answers on USB or COM1 to COM4' -- ls

echo "== two USB terminals"
start_usb_terminals 2
first=$(sed -n 1p "$WORK/ready-usb")
second=$(sed -n 2p "$WORK/ready-usb")
first_selector=$(selector_of "$first")
second_selector=$(selector_of "$second")
check "ports finds USB first and marks it" 0 '^port 255 \(USB\): 2 terminals  <- used when no -p is given$' '' -- ports
check "devices lists the first terminal with its selector" 0 "^0 +$first_selector +$first\$" '' -- devices
check "devices lists the second terminal with its selector" 0 "^1 +$second_selector +$second\$" '' -- devices

echo two >two.txt
check "put to the terminal named by its path" 0 'as two\.txt' '' -- -d "$second" put two.txt
check "the terminal named by its selector holds it" 0 'two\.txt$' '' -- -d "$second_selector" ls
check "the first terminal (no -d) does not" 0 '^No files\.$' '' -- ls
check "-d 0 is the first terminal" 0 '^No files\.$' '' -- -d 0 ls
check "-d takes the index that devices shows" 0 'two\.txt$' '' -- -d 1 ls
check "-d takes the device folder's name" 0 'two\.txt$' '' -- -d "${second##*/}" ls
check "get from the second terminal" 0 '^received two\.txt into back\.txt' '' -- -d "$second_selector" get two.txt back.txt
expect "the file came back whole" cmp -s two.txt back.txt
check "a selector that no terminal has" 1 '' '^termlink: ls: 设备不存在 \(NoDevice, -107\): no USB terminal matches -d 12345$' \
    -- -d 12345 ls
check "and the attached terminals are listed" 1 '' "^    1  $second_selector  $second\$" -- -d 12345 ls
check "an index past the list" 1 '' 'no USB terminal matches -d 2$' -- -d 2 ls
check "-d does not apply to a serial port" 2 '' 'does not apply to COM3' -- -d "$second_selector" -p 3 ls
check "-p usb names the USB interface" 0 '^No files\.$' '' -- -p usb ls
check "records reach the first terminal with -d 0" 0 '^received 2 records' '' -- -d 0 records get 0 1 records.bin
check "records refuse the second terminal" 2 '' 'leave out -d' -- -d "$second_selector" records get 0 1 none.bin

echo "== USB and a serial port both answering"
start_serial_terminal 3
check "ports lists both, marking USB" 0 '^port 3 \(COM3\)$' '' -- ports
check "ports marks the port a command uses" 0 '^port 255 \(USB\): 2 terminals  <- used' '' -- ports

stop_terminals
check "after the terminals are gone" 1 '' '设备不存在 \(NoDevice, -107\)' -- -p usb ls

finish
