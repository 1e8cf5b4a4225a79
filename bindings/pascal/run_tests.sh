#!/usr/bin/env bash
# Compiles the Pascal unit, its test program and the example with fpc, and runs them against
# the terminal simulator.
# Usage: run_tests.sh LIBRARY TERMSIM BUILD_FOLDER
# Exit 77 (skipped) when fpc is missing (scripts/setup.sh installs Debian's fpc).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
library=$(realpath "$1")
termsim=$(realpath "$2")
out=$3

command -v fpc >/dev/null || { echo "SKIPPED: fpc is not installed (Debian: fpc)"; exit 77; }

rm -rf "$out" && mkdir -p "$out/link" || exit 1
# fpc links the unit's library as -ltermlink: the linker's name for termlink.so. The programs
# then ask for termlink.so (the library's own name), found through LD_LIBRARY_PATH.
ln -sf "$library" "$out/link/libtermlink.so"
compile() {
    # -Sew: every warning fails the build.
    fpc -vw -Sew -FU"$out" -FE"$out" -Fu"$here" -Fl"$out/link" "$@" >"$out/fpc.log" 2>&1 ||
        { cat "$out/fpc.log"; echo "FAIL: fpc $*"; exit 1; }
}
compile "$here/tests/termlink_test.pas"
compile "$here/example.pas"
export LD_LIBRARY_PATH="$(dirname "$library")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

status=0
if sed -n '/^```pascal$/,/^```$/p' "$here/README.md" | sed '1d;$d' | cmp -s - "$here/example.pas"; then
    echo "ok: the README shows example.pas as it is"
else
    echo "FAIL: the README's example differs from example.pas"
    status=1
fi
"$here/../testing/with_termsim.sh" "$termsim" "$out/termlink_test" || status=1

echo "== the example"
example_check() {
    head -c 2000 /dev/zero | tr '\0' r >readings.dbf
    "$out/example" >example.out 2>&1
    if [ "$(cat example.out)" = "1 2000 readings.dbf" ]; then
        echo "ok: the example"
    else
        echo "FAIL: the example printed:"; cat example.out
        return 1
    fi
    # Without a terminal it reports the library's code and GBK message.
    TERMLINK_USB_DIR=$PWD/no-usb "$out/example" >missing.out 2>&1
    if [ $? = 1 ] && [ "$(iconv -f GBK -t UTF-8 missing.out)" = "error -107: 设备不存在" ]; then
        echo "ok: the example without a terminal"
    else
        echo "FAIL: the example without a terminal printed:"; iconv -f GBK -t UTF-8 missing.out
        return 1
    fi
}
export -f example_check
export out
"$here/../testing/with_termsim.sh" "$termsim" bash -c example_check || status=1
exit $status
