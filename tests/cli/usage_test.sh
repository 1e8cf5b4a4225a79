#!/usr/bin/env bash
# The termlink tool's command line without a terminal: help for every subcommand, usage
# errors, result-code messages and their conversion to the locale's encoding.
# Usage: usage_test.sh TERMLINK TERMSIM
here=$(cd "$(dirname "$0")" && pwd)
. "$here/cli_test_lib.sh"

echo "== help"
check "termlink --help lists the commands" 0 '^  ports ' '' -- --help
check "termlink --help shows examples" 0 '^Examples:' '' -- --help
for command in ports devices ls stat get put rm restore purge clock "clock set" run info mem "mem read" \
    "mem write" records "records get" "records put" dbf2txt txt2dbf error help; do
    # shellcheck disable=SC2086 # the command's words are separate arguments
    check "help of $command" 0 "^Usage: termlink $command " '' -- $command --help
    # shellcheck disable=SC2086
    check "help $command" 0 "^Usage: termlink $command " '' -- help $command
done
check "help alone is --help" 0 '^Examples:' '' -- help
check "help of a command that does not exist" 2 '' "^termlink: help launch: there is no such command" -- help launch
check "--version" 0 '^termlink [0-9]+\.[0-9]+\.[0-9]+$' '' -- --version

echo "== usage errors (exit status 2)"
check "a command is required" 2 '' 'subcommand' --
check "an unknown command" 2 '' "^termlink: unknown command 'launch'" -- launch
check "a missing argument" 2 '' 'REMOTE' -- get
check "port 0 does not exist" 2 '' 'a port is usb' -- -p 0 ls
check "a port name must fit COM%d in 8 bytes" 2 '' 'a port is usb' -- -p COM10000 ls
check "an extra argument" 2 '' 'extra' -- run extra
check "a date with an extra word" 2 '' 'not a valid date' -- clock set 2024-01-01 10:00:00 extra
check "a date that does not exist" 2 '' "^termlink: clock set: '2030-02-30 00:00:00' is not a valid date" \
    -- clock set 2030-02-30 00:00:00
check "a memory length over the limit" 2 '' '^termlink: mem read: LENGTH is limited to 67108864 bytes$' \
    -- mem read 0 0 67108865 x
check "records with FIRST after LAST" 2 '' 'FIRST is greater than LAST' -- records get 5 1 x
check "parse errors carry the tool's name" 2 '' '^termlink: --port: ' -- --port 1 --port 2 ls
check "a value that fails its check carries the tool's name" 2 '' '^termlink: .*a port is usb' -- -p 0 ls
check "error takes a number" 2 '' 'CODE' -- error abc

echo "== termsim's command line"
"$TERMSIM" >termsim-out.txt 2>termsim-err.txt
expect "termsim without arguments exits 2" test $? = 2
expect "and shows its usage" grep -q -- '--serial' termsim-err.txt
"$TERMSIM" --serial --baud 1 2>termsim-err.txt
expect "termsim refuses a baud rate out of range with 2" test $? = 2
expect "and names itself" grep -q '^termsim: ' termsim-err.txt

echo "== result codes"
check "error shows name and message" 0 '^-107 NoDevice: 设备不存在$' '' -- error -107
check "error of success" 0 '^0 Ok: 操作成功$' '' -- error 0
check "error of a code the library does not know" 0 '^5: 未知错误,代码:5$' '' -- error 5
check "error of the older libraries' code" 0 '^-120 LegacyUnavailable: an older library or its entry point is missing$' '' \
    -- error -120
check "error of the lowest code" 0 '^-2147483648: 未知错误,代码:-2147483648$' '' -- error -2147483648

echo "== encodings"
LC_ALL=C check "the C locale shows messages as UTF-8" 0 '^-104 FileOpenError: 文件打开错误$' '' -- error -104
gbk_locale=$(locale -a 2>/dev/null | grep -Ei '^zh_CN\.(gbk|gb18030)$' | head -n 1)
if [ -n "$gbk_locale" ]; then
    LC_ALL=$gbk_locale run_cli error -104
    expect "a GBK locale gets the library's bytes" \
        cmp -s "$WORK/out" <(printf -- '-104 FileOpenError: \xce\xc4\xbc\xfe\xb4\xf2\xbf\xaa\xb4\xed\xce\xf3\n')
else
    echo "skipped: no GBK locale on this machine"
fi
check "failure lines carry the code's name and number" 1 '' '^termlink: ls: 设备不存在 \(NoDevice, -107\)$' -- -p 3 ls

finish
