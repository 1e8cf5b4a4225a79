#!/usr/bin/env bash
# Checks the export table of the 32-bit termlink.dll against the list of names it must export:
# the same set of names, each undecorated (a stdcall name that kept its "@N" would not be found
# by callers that look up the plain name).
# Usage: check_exports.sh DLL LIST
#   LIST: one name a line; lines starting with '#' and blank lines are ignored.
#   TERMLINK_OBJDUMP overrides the objdump used (default i686-w64-mingw32-objdump).
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: check_exports.sh DLL LIST" >&2
    exit 2
fi
dll=$1
list=$2
objdump=${TERMLINK_OBJDUMP:-i686-w64-mingw32-objdump}

if [ ! -f "$dll" ]; then
    echo "exports: $dll does not exist (build the win preset first)" >&2
    exit 1
fi
if [ ! -f "$list" ]; then
    echo "exports: $list does not exist" >&2
    exit 1
fi
if ! dump=$("$objdump" -p "$dll" 2>&1); then
    echo "exports: $objdump cannot read $dll:" >&2
    echo "$dump" >&2
    exit 1
fi
if ! grep -q 'file format pei-i386' <<<"$dump"; then
    echo "exports: $dll is not a 32-bit Windows DLL" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/exports.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

# The names are the last word of the "[   n] name" lines of the name pointer table.
awk '/\[Ordinal\/Name Pointer\] Table/ { inside = 1; next }
     inside && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next }
     inside { inside = 0 }' <<<"$dump" | sort >"$work/actual"
sed -e 's/[[:space:]]*$//' -e 's/^[[:space:]]*//' "$list" | grep -v -e '^#' -e '^$' | sort >"$work/listed"

status=0
report() {  # report TITLE FILE: lists the names in FILE under TITLE, if any
    if [ -s "$2" ]; then
        echo "$1:"
        sed 's/^/  /' "$2"
        status=1
    fi
}
grep '@' "$work/actual" >"$work/decorated"
report "exported with a decoration (@)" "$work/decorated"
uniq -d "$work/listed" >"$work/repeated"
report "listed more than once in $list" "$work/repeated"
sort -u "$work/listed" -o "$work/listed"
sort -u "$work/actual" -o "$work/actual"
comm -13 "$work/actual" "$work/listed" >"$work/missing"
report "listed but not exported" "$work/missing"
comm -23 "$work/actual" "$work/listed" >"$work/extra"
report "exported but not listed" "$work/extra"

if [ "$status" -eq 0 ]; then
    echo "exports: $(wc -l <"$work/actual") names, as listed, all undecorated"
fi
exit "$status"
