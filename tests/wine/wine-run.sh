#!/usr/bin/env bash
# Runs a Windows program under the 64-bit wine loader in the test prefix and exits with the
# program's exit code. ctest uses it as the emulator of the win64 build; by hand:
#   tests/wine/wine-run.sh build/win64/tests/wine/wine_smoke_test.exe [ARGS...]
# The prefix is brought up first if needed (see prefix-up.sh, wine-env.sh).
set -uo pipefail
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
. "$here/wine-env.sh"

if [ $# -lt 1 ]; then
    echo "usage: wine-run.sh PROGRAM.exe [ARGS...]" >&2
    exit 2
fi
program=$1
shift
termlink_wine_ready_for "$program" || exit $?

# Wine's helper processes inherit the output of the program that starts them and live on:
# the program writes to files, so no helper holds the caller's pipes open.
output=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 1
child=""
finish() {
    [ -n "$child" ] && kill "$child" 2>/dev/null
    cat "$output/stdout" 2>/dev/null
    cat "$output/stderr" >&2 2>/dev/null
    rm -rf "$output"
}
trap 'finish; exit 143' TERM INT HUP

"${TERMLINK_WINE_WRAP[@]}" "$TERMLINK_WINE_LOADER" "$program" "$@" </dev/null >"$output/stdout" 2>"$output/stderr" &
child=$!
wait "$child"
status=$?
child=""
finish
exit "$status"
