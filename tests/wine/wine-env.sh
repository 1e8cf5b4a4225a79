# Shared settings of the wine test scripts; sourced by them, not run.
#
# Provides:
#   termlink_wine_setup DIR...   finds the loader and the server, picks the prefix (first
#                                match: $TERMLINK_WINEPREFIX, else the "wineprefix" folder of
#                                the build folder holding DIR, for each DIR in turn) and
#                                exports the environment every wine process of the tests uses.
#   termlink_wine ARGS...        runs the wine loader (a program, wineboot, reg, cmd.exe)
#   termlink_wineserver ARGS...  runs the wine server (-p, -k, -w)
#   termlink_wine_empty_pairs    throws away the bytes waiting in both ends of the pairs
#   WINEPREFIX, TERMLINK_TTYS (the pty links).
#
# The prefix of a 32-bit build (tests/wine/CMakeLists.txt marks its build folder with
# TERMLINK_WINE_BITS=32 in the cache, or $TERMLINK_WINE_BITS says so) is made and used only
# through run32.sh: every wine process of it, the server included, runs where 32-bit programs
# can start. Its 32-bit programs are handed to wine's 32-bit loader by the 64-bit one.
#
# Wine's ANSI code page follows the locale: zh_CN.UTF-8 (code page 936) for every program,
# unless $TERMLINK_WINE_LANG names another locale for one run.
#
# Serial ports of the prefix (named in HKLM\Software\Wine\Ports, which wine applies at each
# server start, or blocked by prefix-up.sh):
#   COM2..COM8      one end of a pty pair ($TERMLINK_TTYS/comN), served by socat
#   COM12..COM18    the other end of the same pairs ($TERMLINK_TTYS/peerN), for a peer that
#                   runs under wine (the scripted peer of the tests); a native peer may open
#                   $TERMLINK_TTYS/peerN directly instead
#   COM20..COM23    free for a native peer such as termsim: link-port.sh points the port at
#                   the peer's pty, with-native-peer.sh does it around one test program. With
#                   no peer linked, wine still opens the port but refuses to set it up.
#   COM1            a folder: opening it fails with "access denied" (error 5), as for a port
#                   that another program holds. Wine would put the machine's console there.
#                   The machine's further serial ports, if it has any, get the same treatment
#                   on the next free numbers (9, 10, 11, 19, 24, ...).
#   any other COMn  nothing: "file not found" (error 2), as for a port that does not exist
# The pairs are shared by every test program: run the tests of one build one at a time.

termlink_wine_find_loader() {
    TERMLINK_WINE_LOADER=/usr/lib/wine/wine64
    if [ ! -x "$TERMLINK_WINE_LOADER" ]; then
        TERMLINK_WINE_LOADER=$(dpkg -L wine64 2>/dev/null | grep -m1 '/wine64$') || return 1
    fi
}

# The build folder is the nearest folder upwards that holds CMakeCache.txt.
termlink_wine_build_dir() {
    local dir
    dir=$(cd "$1" 2>/dev/null && pwd -P) || return 1
    while [ -n "$dir" ]; do
        if [ -f "$dir/CMakeCache.txt" ]; then
            echo "$dir"
            return 0
        fi
        dir=${dir%/*}
    done
    return 1
}

termlink_wine_setup() {
    termlink_wine_find_loader || {
        echo "wine: the 64-bit loader (package wine64) is not installed" >&2
        return 1
    }
    # The server binary itself: the "wineserver" wrapper next to it would add -p0.
    TERMLINK_WINE_SERVER="${TERMLINK_WINE_LOADER%/*}/wineserver64"
    [ -x "$TERMLINK_WINE_SERVER" ] || TERMLINK_WINE_SERVER="${TERMLINK_WINE_LOADER%/*}/wineserver"

    local prefix="${TERMLINK_WINEPREFIX:-}" dir build="" bits="${TERMLINK_WINE_BITS:-}"
    # A prefix named by $TERMLINK_WINEPREFIX belongs to the build folder that holds it.
    for dir in ${prefix:+"${prefix%/*}"} "$@"; do
        if build=$(termlink_wine_build_dir "$dir"); then
            break
        fi
        build=""
    done
    if [ -z "$prefix" ] && [ -n "$build" ]; then
        prefix="$build/wineprefix"
    fi
    if [ -z "$bits" ] && [ -n "$build" ] &&
        grep -q '^TERMLINK_WINE_BITS:INTERNAL=32$' "$build/CMakeCache.txt" 2>/dev/null; then
        bits=32
    fi
    TERMLINK_WINE_WRAP=()
    if [ "$bits" = 32 ]; then
        TERMLINK_WINE_WRAP=("$TERMLINK_WINE_SCRIPTS/run32.sh")
    fi
    if [ -z "$prefix" ]; then
        echo "wine: no prefix: set TERMLINK_WINEPREFIX or run inside a build folder" >&2
        return 1
    fi
    case "$prefix" in
        /*) ;;
        *) prefix="$PWD/$prefix" ;;
    esac

    export WINEPREFIX="$prefix"
    export WINEARCH=win64
    # The loader starts this server when none runs.
    export WINESERVER="$TERMLINK_WINE_SERVER"
    export WINEDEBUG="${TERMLINK_WINEDEBUG:--all}"
    export WINEDLLOVERRIDES="mscoree,mshtml="
    # The texts of the library are GBK: the A functions need the ANSI code page 936.
    export LANG="${TERMLINK_WINE_LANG:-zh_CN.UTF-8}"
    export LC_ALL="$LANG"
    TERMLINK_TTYS="$WINEPREFIX/ttys"
    TERMLINK_WINE_STATE="$WINEPREFIX/termlink"
}

# 0 when the prefix's programs can run here; else 77 (skipped), after saying why.
termlink_wine_runnable() {
    [ ${#TERMLINK_WINE_WRAP[@]} -eq 0 ] || "${TERMLINK_WINE_WRAP[@]}" --check
}

termlink_wine() { "${TERMLINK_WINE_WRAP[@]}" "$TERMLINK_WINE_LOADER" "$@"; }

# termlink_wine_ready_for PROGRAM.exe: sets the prefix up for the program's build folder, brings
# it up (its server and services never hold the caller's standard handles) and empties the
# serial pairs, whose bytes left by an earlier program would reach this one's first read.
# Returns 77 where the prefix's programs cannot run here, 1 on any other failure.
termlink_wine_ready_for() {
    termlink_wine_setup "$PWD" "$(dirname "$1")" || return 1
    termlink_wine_runnable || return $?
    "$TERMLINK_WINE_SCRIPTS/prefix-up.sh" "$WINEPREFIX" </dev/null >/dev/null || return 1
    termlink_wine_empty_pairs
}
termlink_wineserver() { "${TERMLINK_WINE_WRAP[@]}" "$TERMLINK_WINE_SERVER" "$@"; }

termlink_wine_empty_pairs() {
    python3 - "$TERMLINK_TTYS" "$TERMLINK_WINE_PAIRS" <<'PYTHON'
import os, sys, termios
ttys, pairs = sys.argv[1], sys.argv[2].split()
for n in pairs:
    for end in ("com", "peer"):
        try:
            fd = os.open(os.path.join(ttys, end + n), os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        except OSError:
            continue
        termios.tcflush(fd, termios.TCIOFLUSH)
        os.close(fd)
PYTHON
}

TERMLINK_WINE_SCRIPTS=$(cd "${BASH_SOURCE[0]%/*}" && pwd)

# Serial pairs served by socat: port n and port n+10.
TERMLINK_WINE_PAIRS="2 3 4 5 6 7 8"
# Ports that a native peer's pty can be linked to (link-port.sh).
TERMLINK_WINE_NATIVE_PORTS="20 21 22 23"
