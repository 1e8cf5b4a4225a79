#!/usr/bin/env bash
# Stops what prefix-up.sh started for one prefix: its serial pairs and its wine server.
# The prefix itself stays, for the next run.
# Usage: prefix-down.sh [PREFIX]
set -uo pipefail
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
. "$here/wine-env.sh"
if [ $# -ge 1 ]; then
    export TERMLINK_WINEPREFIX="$1"
fi
termlink_wine_setup "$PWD" || exit 1
[ -d "$WINEPREFIX" ] || exit 0

for pidfile in "$TERMLINK_WINE_STATE"/socat*.pid; do
    [ -f "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    # Only the socat this prefix started, not whatever process has the number now.
    if grep -qF "link=$TERMLINK_TTYS/" "/proc/$pid/cmdline" 2>/dev/null; then
        kill "$pid" 2>/dev/null
    fi
    rm -f "$pidfile"
done

termlink_wineserver -k >/dev/null 2>&1
termlink_wineserver -w >/dev/null 2>&1
exit 0
