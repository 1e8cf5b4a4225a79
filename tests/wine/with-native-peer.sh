#!/usr/bin/env bash
# Runs a Windows test program against a native peer (e.g. termsim) on a COM port of the
# prefix: starts the peer, links its pty as COM<PORT> (one of COM20..COM23), runs the program
# with wine-run.sh, then stops the peer and unlinks the port. Exit code: the program's.
# The peer must write its pty path as the first line of the file named by the argument @READY@
# once it serves (termsim: --serial --ready-file @READY@).
# Usage: with-native-peer.sh PORT PEER-COMMAND... -- PROGRAM.exe [ARGS...]
#   e.g. with-native-peer.sh 20 build/native/bin/termsim --serial --ready-file @READY@ \
#          -- build/win64/bin/some_test.exe
set -uo pipefail
here=${BASH_SOURCE[0]%/*}
[ "$here" != "${BASH_SOURCE[0]}" ] || here=.
. "$here/wine-env.sh"

usage() {
    echo "usage: with-native-peer.sh PORT PEER-COMMAND... -- PROGRAM.exe [ARGS...]" >&2
    exit 2
}
[ $# -ge 4 ] || usage
port=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/native-peer.XXXXXX") || exit 1
ready="$work/ready"
peer=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    peer+=("${1//@READY@/$ready}")
    shift
done
[ $# -ge 2 ] && [ ${#peer[@]} -ge 1 ] || usage
shift
program=$1

peer_pid=""
finish() {
    if [ -n "$peer_pid" ]; then
        kill "$peer_pid" 2>/dev/null
        wait "$peer_pid" 2>/dev/null
    fi
    "$here/link-port.sh" "$port" 2>/dev/null
    rm -rf "$work"
}
trap 'finish; exit 143' TERM INT HUP

termlink_wine_setup "$PWD" "${program%/*}" || exit 1
"$here/prefix-up.sh" "$WINEPREFIX" || exit 1

# The peer's output goes to a file: shown when the program fails.
"${peer[@]}" </dev/null >"$work/peer.log" 2>&1 &
peer_pid=$!
for ((tenths = 0; tenths < 100; tenths++)); do
    [ -s "$ready" ] && break
    kill -0 "$peer_pid" 2>/dev/null || break
    sleep 0.1
done
tty=""
[ -s "$ready" ] && read -r tty <"$ready"
if [ -z "$tty" ]; then
    echo "with-native-peer: the peer did not report its pty:" >&2
    cat "$work/peer.log" >&2
    finish
    exit 1
fi
"$here/link-port.sh" "$port" "$tty" || { finish; exit 1; }

"$here/wine-run.sh" "$@"
status=$?
if [ "$status" -ne 0 ]; then
    echo "--- peer output ---" >&2
    cat "$work/peer.log" >&2
fi
finish
exit "$status"
