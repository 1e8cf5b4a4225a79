#!/usr/bin/env bash
# Checks that a shipped DLL is stripped and names its separate debug file, and that the debug
# file holds the debug information.
# Usage: check_stripped.sh OBJDUMP DLL
set -uo pipefail
if [ $# -ne 2 ]; then
    echo "usage: check_stripped.sh OBJDUMP DLL" >&2
    exit 2
fi
objdump=$1
dll=$2
status=0
sections=$("$objdump" -h "$dll") || exit 1
if grep -q ' \.debug_' <<<"$sections"; then
    echo "stripped: $dll still holds debug sections" >&2
    status=1
fi
if ! grep -q ' \.gnu_debuglink' <<<"$sections"; then
    echo "stripped: $dll names no debug file (.gnu_debuglink)" >&2
    status=1
fi
if ! "$objdump" -h "$dll.debug" 2>/dev/null | grep -q ' \.debug_info'; then
    echo "stripped: $dll.debug holds no debug information" >&2
    status=1
fi
[ $status -ne 0 ] || echo "stripped: $dll ($(stat -c %s "$dll") bytes), debug information in ${dll##*/}.debug"
exit $status
