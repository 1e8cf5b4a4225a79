#!/usr/bin/env bash
# The Windows termlink.exe under wine64: ls, put and get against termsim, which runs natively
# on a pty that the wine prefix's COM21 names.
# Usage: wine_test.sh TERMLINK.EXE TERMSIM
# Exits 77 (skipped) when the native termsim has not been built.
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "${2:-}" ]; then
    echo "skipped: no native termsim at '${2:-}' (build the native preset first)"
    exit 77
fi
exe=$(realpath "$1")
. "$here/cli_test_lib.sh"
. "$here/../wine/wine-env.sh"
termlink_wine_setup "$(dirname "$exe")" || exit 1
# The helper scripts find the prefix from here on, whatever the current folder.
export TERMLINK_WINEPREFIX="$WINEPREFIX"
"$here/../wine/prefix-up.sh" "$WINEPREFIX" || exit 1

# The tool runs under the loader; its output goes to files (wine's helpers must hold no pipe).
run_cli() {
    "$here/../wine/wine-run.sh" "$exe" "$@" >"$WORK/out" 2>"$WORK/err"
    status=$?
}

# COM21 is one of the prefix's ports for native peers: it names termsim's pty while the test
# runs (link-port.sh), and nothing afterwards.
trap '"$here/../wine/link-port.sh" 21 2>/dev/null; cleanup' EXIT
mkdir -p store
start_serial_terminal 21 --store "$WORK/store"
"$here/../wine/link-port.sh" 21 "$(head -n 1 "$WORK/ready-com21")" || exit 1

printf 'meter 1\0\1\2\3\r\nmeter 2\377\n' >meters.bin
head -c 5000 /dev/urandom >block.bin
echo keep >kept.txt
echo old >over.bin

check "ls under wine on an empty terminal" 0 '^No files\.' '' -- -p 21 ls
check "put under wine" 0 '^sent meters\.bin to the terminal as meters\.bin \(22 bytes in ' '' -- -p 21 put meters.bin
expect "the terminal holds the same bytes" cmp -s meters.bin store/meters.bin
check "put of several blocks under wine" 0 'as block\.bin \(5000 bytes in ' '' -- -p 21 put block.bin
expect "the blocks arrived whole" cmp -s block.bin store/block.bin
check "ls under wine lists both" 0 '^ +[0-9]+ +5000  2024-06-01 08:00:00  block\.bin' '' -- -p 21 ls
check "get under wine" 0 '^received block\.bin into back\.bin \(5000 bytes in ' '' -- -p 21 get block.bin back.bin
expect "the copy equals the original" cmp -s block.bin back.bin
check "get under wine replaces an existing file" 0 'into over\.bin' '' -- -p 21 get meters.bin over.bin
expect "the replaced file holds the new bytes" cmp -s meters.bin over.bin
check "a failed get under wine" 1 '' '\(ProtocolError, -103\)' -- -p 21 get nothing.txt kept.txt
expect "it leaves the local file as it was" grep -qx keep kept.txt
expect "it leaves no partial file" test ! -e kept.txt.termlink-part

check "get into a new folder under wine" 0 'into fetched\\meters\.bin' '' -- -p 21 get meters.bin fetched/
expect "the file is in the new folder" cmp -s meters.bin fetched/meters.bin
check "get under wine refuses a device name as the PC file name" 2 '' 'Windows device name' -- -p 21 get nul.dbf

# Output that goes to a file is UTF-8, whatever the code pages: under the Chinese locale and
# under an English one (where the console and ANSI code pages have no Chinese characters).
for lang in zh_CN.UTF-8 en_US.UTF-8; do
    TERMLINK_WINE_LANG=$lang check "a missing port under wine ($lang)" 1 '' '^termlink: ls: 设备不存在 \(NoDevice, -107\)' \
        -- -p 9 ls
    TERMLINK_WINE_LANG=$lang check "a result code's message under wine ($lang)" 0 '^-104 FileOpenError: 文件打开错误' '' \
        -- error -104
done

# On a console (wine makes one of a pty) the tool writes UTF-16, which wine shows in the
# locale's encoding: Chinese text survives an English locale, where the console's code page
# has no Chinese characters.
TERMLINK_WINE_LANG=en_US.UTF-8 python3 "$here/on_pty.py" "$WORK/console.txt" 80 "" \
    "$here/../wine/wine-run.sh" "$exe" error -104
expect "console output under an English locale keeps the Chinese text" grep -q '^-104 FileOpenError: 文件打开错误' "$WORK/console.txt"
expect "and has no question marks" bash -c "! grep -q '?' '$WORK/console.txt'"

finish
