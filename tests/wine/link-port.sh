#!/usr/bin/env bash
# Points one of the native-peer ports (COM20..COM23) of the test prefix at a Unix tty, e.g. the
# pty of a termsim that runs natively; without TTY, unlinks it again.
# Usage: link-port.sh PORT [TTY]     (prefix: as wine-run.sh finds it, see wine-env.sh)
set -euo pipefail
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
. "$here/wine-env.sh"
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: link-port.sh PORT [TTY]" >&2
    exit 2
fi
port=$1
termlink_wine_setup "$PWD"

case " $TERMLINK_WINE_NATIVE_PORTS " in
    *" $port "*) ;;
    *) echo "link-port: COM$port is not one of the native-peer ports ($TERMLINK_WINE_NATIVE_PORTS)" >&2
       exit 2 ;;
esac
mkdir -p "$TERMLINK_TTYS"
# Wine's port map names $TERMLINK_TTYS/comN for these ports; only that link changes here.
if [ $# -eq 2 ]; then
    target=$2
    case "$target" in
        /*) ;;
        *) target="$PWD/$target" ;;
    esac
    ln -sfn "$target" "$TERMLINK_TTYS/com$port"
else
    rm -f "$TERMLINK_TTYS/com$port"
fi
