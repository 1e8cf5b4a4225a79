#!/usr/bin/env bash
# Every terminal subcommand of the termlink tool against simulated serial terminals: its main
# path and a failure, with the exit status, the output, and the files left on both sides.
# Usage: commands_test.sh TERMLINK TERMSIM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cli_test_lib.sh"

# COM2: the terminal most commands talk to, its files kept in $WORK/store.
# COM6: a terminal that garbles its information replies, never answers the clock and grants
#       at most 100 bytes of memory. COM7: a device that does not answer the handshake.
mkdir -p store
# System item 5 holds GBK text (抄表机).
# System item 6 holds a binary number (1), item 7 text behind an escape sequence.
start_serial_terminal 2 --store "$WORK/store" --sys-item 5=hex:b3adb1edbbfa --sys-item 6=u32:1 \
    --sys-item 7=hex:1b5b324a41
start_serial_terminal 6 --fault 'A:head=wrong*' --fault 'E:reply=silent*' --grant-limit 100
start_serial_terminal 7 --fault 'C:echo=silent*'

# Fixtures: a binary file, a table in its text form.
printf 'meter 1\0\1\2\3\r\nmeter 2\377\n' >meters.bin
head -c 5000 /dev/urandom >block.bin
printf 'NAME:C 10 0\r\nQTY:N 6 2\r\n\r\nalpha,1.50\r\nbeta,20.00\r\n' >table.txt
printf 'NAME:C 10 0\r\nQTY\r\n\r\nalpha,1\r\n' >broken.txt

meters_size=$(stat -c %s meters.bin)

echo "== finding the terminal"
check "ports names the serial port that answers" 0 '^port 2 \(COM2\)  <- used when no -p is given$' '' -- ports
check "a command without -p uses that port" 0 '^No files\.$' '' -- ls
check "a port without a terminal" 1 '' '^termlink: ls: 设备不存在 \(NoDevice, -107\)$' -- -p 9 ls
check "a device that does not answer the handshake" 1 '' '通讯协议错误 \(ProtocolError, -103\)' -- -p 7 clock
check "a ProtocolError tells that an abandoned command may be the cause" 1 '' 'If an earlier command was interrupted' \
    -- -p 7 clock
check "global options may follow the command" 0 '^No files\.$' '' -- ls -p com2

echo "== put, ls, stat, get"
check "put sends a file under its own name" 0 "^sent meters.bin to the terminal as meters.bin \($meters_size bytes in [0-9.]+ s, [0-9.]+ (bytes|KiB)/s\)$" '' \
    -- -p 2 put meters.bin
expect "the terminal holds the same bytes" cmp -s meters.bin store/meters.bin
check "put with a Windows path as the terminal name keeps its last part, lowered" 0 'as copy\.bin' '' \
    -- -p 2 put meters.bin 'C:\Data\COPY.BIN'
expect "the copy is on the terminal" cmp -s meters.bin store/copy.bin
check "put of a missing PC file" 1 '' '^termlink: put missing.bin: 文件打开错误 \(FileOpenError, -104\): cannot read missing.bin: No such file or directory$' \
    -- -p 2 put missing.bin
check "put refuses a name the terminal cannot hold" 2 '' 'at most 31 bytes' \
    -- -p 2 put meters.bin abcdefghijklmnopqrstuvwxyz0123456789.bin
check "ls shows number, size, date and name" 0 \
    "^ +[0-9]+ +$meters_size  2024-06-01 08:00:00  meters\.bin$" '' -- -p 2 ls
check "ls counts the files" 0 "^2 files, $((2 * meters_size)) bytes$" '' -- -p 2 ls
check "stat shows one file" 0 "^size: +$meters_size bytes$" '' -- -p 2 stat meters.bin
check "stat of a file the terminal does not hold" 1 '' '^termlink: stat nothing.txt: 无效的参数 \(InvalidParameter, -100\)$' \
    -- -p 2 stat nothing.txt
check "get copies the file back" 0 "^received meters.bin into back.bin \($meters_size bytes in [0-9.]+ s, " '' \
    -- -p 2 get meters.bin back.bin
expect "the copy equals the original" cmp -s meters.bin back.bin
mkdir -p into
check "get into a folder keeps the name" 0 'into into/meters\.bin' '' -- -p 2 get meters.bin into
expect "the file is in the folder" cmp -s meters.bin into/meters.bin
echo keep >kept.txt
check "get of a file the terminal does not hold" 1 '' '^termlink: get nothing.txt: 通讯协议错误 \(ProtocolError, -103\)$' \
    -- -p 2 get nothing.txt kept.txt
expect "a failed get leaves the local file as it was" grep -qx keep kept.txt
expect "a failed get leaves no partial file" test ! -e kept.txt.termlink-part

check "get into a missing folder named with a slash makes it" 0 'into fetched/meters\.bin \(' '' \
    -- -p 2 get meters.bin fetched/
expect "the file is in the new folder" cmp -s meters.bin fetched/meters.bin
check "get into a folder where a file of that name is" 1 '' 'cannot make the folder kept\.txt' -- -p 2 get meters.bin kept.txt/
check "get of a missing file into a missing folder" 1 '' 'ProtocolError' -- -p 2 get nothing.txt new/
expect "a failed get into a new folder leaves no folder" test ! -e new
check "put of a folder names the reason" 1 '' 'cannot read into: Is a directory$' -- -p 2 put into
check "-q silences the success line" 0 '' '' -- -q -p 2 get meters.bin quiet.bin
expect "and still does the work" cmp -s meters.bin quiet.bin

echo "== names that cannot be PC file names"
# Checked before anything is fetched; how such names are shown is proven by the tool's unit tests.
hostile=$(printf 'x\033[2J\r.bin')
check "get refuses a name with control characters as a PC file name" 2 '' 'control characters' -- -p 2 get "$hostile"
check "get refuses a name that means the folder above" 2 '' "means a folder" -- -p 2 get .. into/
expect "nothing is written for them" bash -c "! ls -A '$WORK' | grep -q 'x.*bin'"

echo "== a transfer of several blocks"
check "put of a file of several blocks" 0 'as block\.bin \(5000 bytes in ' '' -- -p 2 put block.bin
check "get of it" 0 '\(5000 bytes in ' '' -- -p 2 get block.bin block-back.bin
expect "the blocks arrive whole" cmp -s block.bin block-back.bin

echo "== rm, ls --deleted, restore, purge"
check "rm moves a file to the recycle bin" 0 '^deleted copy\.bin; it stays in the recycle bin' '' -- -p 2 rm copy.bin
check "ls --deleted lists it" 0 '^ +[0-9]+ +[0-9]+  .{19}  copy\.bin$' '' -- -p 2 ls --deleted
number=$(awk '$NF == "copy.bin" { print $1 }' "$WORK/out")
check "restore brings it back" 0 "^restored copy\.bin \(deleted file number $number\)$" '' -- -p 2 restore "$number"
check "the restored file is listed again" 0 'copy\.bin$' '' -- -p 2 ls
check "restore of a number the bin does not hold" 1 '' '^termlink: restore 999: 无效的参数 \(InvalidParameter, -100\)$' \
    -- -p 2 restore 999
check "rm --complete deletes for good" 0 '^deleted copy\.bin completely$' '' -- -p 2 rm --complete copy.bin
check "the bin stays empty" 0 '^No deleted files\.$' '' -- -p 2 ls --deleted
expect "the terminal no longer holds the file" test ! -e store/copy.bin
check "rm of a file the terminal does not hold" 1 '' '^termlink: rm nothing.txt: 通讯协议错误 \(ProtocolError, -103\)$' \
    -- -p 2 rm nothing.txt
run_cli -p 2 rm block.bin
run_cli -p 2 ls --deleted
number=$(awk '$NF == "block.bin" { print $1 }' "$WORK/out")
check "purge removes a file from the bin" 0 "^removed file number $number from the recycle bin$" '' \
    -- -p 2 purge "$number"
check "the bin is empty after purge" 0 '^No deleted files\.$' '' -- -p 2 ls --deleted
check "purge of a number the bin does not hold" 1 '' '^termlink: purge 999: 通讯协议错误 \(ProtocolError, -103\)$' \
    -- -p 2 purge 999
check "restore takes 16-bit numbers only" 2 '' 'NUMBER' -- -p 2 restore 65536

echo "== clock, run"
check "clock reads the terminal's clock" 0 '^2024-06-01 08:00:00$' '' -- -p 2 clock
check "clock set takes date and time as two words" 0 '^set the terminal.s clock to 2031-12-24 18:30:05$' '' \
    -- -p 2 clock set 2031-12-24 18:30:05
check "the clock holds the new value" 0 '^2031-12-24 18:30:0[5-9]$' '' -- -p 2 clock
check "clock set refuses a day that does not exist" 2 '' "'2030-02-29 10:00:00' is not a valid date" \
    -- -p 2 clock set 2030-02-29 10:00:00
check "clock set refuses a year the terminal cannot hold" 2 '' 'not a valid date' \
    -- -p 2 clock set 2100-01-01T00:00:00
check "clock set now takes the PC's time" 0 "^set the terminal.s clock to $(date +%Y-%m)" '' -- -p 2 clock set now
check "a clock that does not answer" 1 '' '^termlink: clock: 通讯超时 \(Timeout, -102\)$' -- -p 6 clock
check "run starts the terminal's program" 0 '^started the program loaded on the terminal$' '' -- -p 2 run
check "run on a missing port" 1 '' '设备不存在 \(NoDevice, -107\)' -- -p 9 run

echo "== info"
check "info reads an item" 0 '^TERMSIM HANDHELD$' '' -- -p 2 info machine 9
check "info --set writes an item" 0 '^set machine item 1$' '' -- -p 2 info machine 1 --set METER-42
check "info reads it back" 0 '^METER-42$' '' -- -p 2 info machine 1
check "info shows GBK text in the locale's encoding" 0 '^抄表机$' '' -- -p 2 info system 5
check "info --set writes Chinese text as GBK" 0 '^set system item 5$' '' -- -p 2 info system 5 --set '读表机'
check "the terminal holds the GBK bytes" 0 '^读表机$' '' -- -p 2 info system 5
check "info shows a binary item as hexadecimal" 0 '^01 00 00 00$' '' -- -p 2 info system 6
check "info --hex shows a text item's bytes" 0 '^b6 c1 b1 ed bb fa$' '' -- -p 2 info system 5 --hex
check "info shows control bytes escaped, never raw" 0 '^1b 5b 32 4a 41$' '' -- -p 2 info system 7
check "info --set warns when the item is shorter than the text" 0 '^set system item 6$' \
    '^termlink: warning: info system 6 holds 4 bytes; the text.s 8 bytes are cut to 4$' \
    -- -p 2 info system 6 --set ABCDEFGH
check "the item holds the first bytes" 0 '^ABCD$' '' -- -p 2 info system 6
check "info of a terminal whose reply is wrong" 1 '' '^termlink: info machine 1: 通讯协议错误 \(ProtocolError, -103\)$' \
    -- -p 6 info machine 1
check "info items are 0 to 255" 2 '' 'ITEM' -- -p 2 info machine 256
check "info knows two sets" 2 '' 'SET' -- -p 2 info other 1

echo "== mem"
check "mem write copies a file into memory" 0 '^wrote block\.bin to area 1 at 0x00000400 \(5000 bytes in ' '' \
    -- -p 2 mem write 1 0x400 block.bin
check "mem read copies memory into a file" 0 '^read area 1 at 0x00000400 into memory\.bin \(5000 bytes in [0-9.]+ s, [0-9.]+ KiB/s\)$' '' \
    -- -p 2 mem read 1 1024 5000 memory.bin
expect "memory holds what was written" cmp -s block.bin memory.bin
check "a leading zero is still decimal" 0 'at 0x00000400' '' -- -p 2 mem read 1 01024 5000 memory2.bin
expect "the same bytes come back" cmp -s block.bin memory2.bin
check "an address is a 32-bit number" 2 '' 'ADDRESS' -- -p 2 mem read 1 0x100000000 1 none.bin
check "an address is not negative" 2 '' 'ADDRESS' -- -p 2 mem read 1 -1 1 none.bin
check "mem read tells when the terminal grants less" 0 'granted 100 of 300 bytes' '' \
    -- -p 6 mem read 1 0 300 granted.bin
expect "the file holds the granted bytes" test "$(stat -c %s granted.bin)" = 100
check "mem write of a missing file" 1 '' '^termlink: mem write: 文件打开错误 \(FileOpenError, -104\): cannot read missing\.bin' \
    -- -p 2 mem write 1 0 missing.bin
check "mem read refuses a huge length" 2 '' 'LENGTH is limited' -- -p 2 mem read 1 0 4000000000 huge.bin
expect "a refused read writes no file" test ! -e huge.bin

echo "== records"
check "records get fetches a range" 0 '^received 4 records into records\.bin \(256 bytes in ' '' \
    -- -p 2 records get 0 3 records.bin
check "records put sends them" 0 '^sent 4 records of records\.bin \(256 bytes in ' '' -- -p 2 records put 0 3 records.bin
check "records put of a file too short for the range" 1 '' \
    '^termlink: records put 0 9: 文件格式错误 \(FileFormatError, -101\)$' -- -p 2 records put 0 9 records.bin
check "records refuses an empty range" 2 '' 'FIRST is greater than LAST' -- -p 2 records get 5 2 none.bin
check "records refuses -d (it always uses the first USB terminal)" 2 '' 'leave out -d' \
    -- -d 1234 records get 0 1 none.bin
expect "refused record commands write no file" test ! -e none.bin

echo "== tables"
check "txt2dbf builds a table" 0 '^converted table\.txt into table\.dbf$' '' -- txt2dbf table.txt table.dbf
check "dbf2txt writes its text form" 0 '^converted table\.dbf into again\.txt$' '' -- dbf2txt table.dbf again.txt
expect "the text form comes back unchanged" cmp -s table.txt again.txt
check "dbf2txt with another delimiter" 0 'tabs\.txt' '' -- dbf2txt table.dbf tabs.txt --delim '\t'
expect "the values are tab-separated" grep -q "$(printf 'alpha\t1.50\r')" tabs.txt
check "txt2dbf of a broken field list" 1 '' '^termlink: txt2dbf broken\.txt: 文件格式错误 \(FileFormatError, -101\)$' \
    -- txt2dbf broken.txt broken.dbf
expect "a failed conversion leaves no table" test ! -e broken.dbf -a ! -e broken.dbf.termlink-part
check "dbf2txt of a missing table" 1 '' '文件打开错误 \(FileOpenError, -104\)' -- dbf2txt missing.dbf out.txt
# The text form in UTF-8: the table holds GBK.
printf 'NAME:C 10 0\r\n\r\n\xe6\x8a\x84\xe8\xa1\xa8\r\n' >utf8.txt
check "txt2dbf --encoding reads UTF-8 text" 0 '^converted utf8\.txt into utf8\.dbf$' '' -- txt2dbf utf8.txt utf8.dbf --encoding UTF-8
expect "the table holds the GBK bytes" grep -q "$(printf '\xb3\xad\xb1\xed')" utf8.dbf
check "dbf2txt --encoding writes UTF-8 text" 0 'converted' '' -- dbf2txt utf8.dbf utf8-again.txt --encoding UTF-8
expect "the UTF-8 text comes back unchanged" cmp -s utf8.txt utf8-again.txt
check "dbf2txt without --encoding writes GBK" 0 'converted' '' -- dbf2txt utf8.dbf gbk.txt
expect "the GBK text holds the GBK bytes" grep -q "$(printf '\xb3\xad\xb1\xed')" gbk.txt
check "an unknown encoding" 1 '' 'unknown encoding' -- dbf2txt utf8.dbf x.txt --encoding NO-SUCH
expect "a failed conversion leaves nothing" test ! -e x.txt -a ! -e x.txt.termlink-part -a ! -e x.txt.gbk.termlink-part
check "a delimiter is one character" 2 '' 'delimiter' -- dbf2txt table.dbf x.txt --delim ab

finish
