#!/usr/bin/env bash
# Runs a Windows program under the test prefix's wine with the caller's standard input, output
# and error, and becomes it (exec): for a native test that talks to the program through pipes
# (wine hands a Unix pipe to the program as its standard handle). The prefix is brought up
# first if needed and the serial pairs are emptied, as wine-run.sh does.
# Usage: wine-exec.sh PROGRAM.exe [ARGS...]
set -uo pipefail
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
. "$here/wine-env.sh"

if [ $# -lt 1 ]; then
    echo "usage: wine-exec.sh PROGRAM.exe [ARGS...]" >&2
    exit 2
fi
program=$1
shift
termlink_wine_ready_for "$program" || exit $?
exec "${TERMLINK_WINE_WRAP[@]}" "$TERMLINK_WINE_LOADER" "$program" "$@"
