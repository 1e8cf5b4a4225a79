#!/usr/bin/env bash
# Checks the dynamic symbol table of libtermlink.so against the list of names the library
# exports: the same set of defined functions, nothing else (no C++ runtime instantiations).
# Usage: check_shared_object.sh LIBRARY LIST
#   LIST: one name a line, as check_exports.sh reads it.
set -uo pipefail

if [ $# -ne 2 ]; then
    echo "usage: check_shared_object.sh LIBRARY LIST" >&2
    exit 2
fi
library=$1
list=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/exports.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

if ! nm -D --defined-only "$library" >"$work/dump" 2>&1; then
    echo "exports: nm cannot read $library:"
    cat "$work/dump"
    exit 1
fi
awk '{ print $NF }' "$work/dump" | sort -u >"$work/actual"
sed -e 's/[[:space:]]*$//' -e 's/^[[:space:]]*//' "$list" | grep -v -e '^#' -e '^$' | sort -u >"$work/listed"

status=0
if ! diff -u "$work/listed" "$work/actual" >"$work/diff"; then
    echo "exports: $library differs from $list (- listed, + exported):"
    sed -n '3,$p' "$work/diff" | grep '^[-+]'
    status=1
fi
awk '$(NF - 1) != "T" && $(NF - 1) != "W" { print }' "$work/dump" >"$work/not_functions"
if [ -s "$work/not_functions" ]; then
    echo "exports: symbols that are not functions:"
    cat "$work/not_functions"
    status=1
fi
[ $status -ne 0 ] || echo "exports: $(wc -l <"$work/actual") names, as listed, and nothing else"
exit $status
