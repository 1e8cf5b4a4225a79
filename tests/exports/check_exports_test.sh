#!/usr/bin/env bash
# Cases for check_exports.sh, on a small DLL built here with the same toolchain as the library:
# two names exported through a .def file (undecorated) and one through dllexport alone (which
# keeps its stdcall decoration "@4").
# Usage: check_exports_test.sh CHECKER
set -uo pipefail
checker=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/exports-test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

cat >"$work/sample.c" <<'SOURCE'
int __stdcall Open(int port) { return port; }
int __stdcall Close(int port, int how) { return port + how; }
__declspec(dllexport) int __stdcall Decorated(int value) { return value; }
SOURCE
printf 'EXPORTS\nOpen=Open@4\nClose=Close@8\n' >"$work/sample.def"
sed '/dllexport/d' "$work/sample.c" >"$work/clean.c"
i686-w64-mingw32-gcc -shared -o "$work/sample.dll" "$work/sample.c" "$work/sample.def" &&
    i686-w64-mingw32-gcc -shared -o "$work/clean.dll" "$work/clean.c" "$work/sample.def" &&
    x86_64-w64-mingw32-gcc -shared -o "$work/wide.dll" "$work/clean.c" "$work/sample.def" || exit 1

failures=0
# expect CASE DLL EXPECTED-STATUS EXPECTED-TEXT LIST-LINES...
expect() {
    local name=$1 dll=$2 expected=$3 text=$4
    shift 4
    printf '%s\n' "$@" >"$work/list.txt"
    local output status=0
    output=$("$checker" "$work/$dll" "$work/list.txt" 2>&1) || status=$?
    if [ "$status" -ne "$expected" ] || ! grep -qF -- "$text" <<<"$output"; then
        echo "FAILED: $name (status $status, wanted $expected and \"$text\"):"
        echo "$output" | sed 's/^/  | /'
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
}

expect "the listed names, comments and blank lines ignored" clean.dll 0 "2 names" \
    "# section" "Open" "" "  Close  "
expect "a listed name that is not exported" clean.dll 1 "listed but not exported:" \
    "Open" "Close" "Missing"
expect "an exported name that is not listed" clean.dll 1 "exported but not listed:" \
    "Open"
expect "a decorated export" sample.dll 1 "  Decorated@4" \
    "Open" "Close" "Decorated"
expect "a name listed twice" clean.dll 1 "listed more than once" \
    "Open" "Close" "Open"
expect "a 64-bit DLL" wide.dll 1 "file format not recognized" \
    "Open" "Close"
expect "a DLL that is not there" absent.dll 1 "does not exist" \
    "Open"

[ "$failures" -eq 0 ]
