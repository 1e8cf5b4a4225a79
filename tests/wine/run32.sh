#!/usr/bin/env bash
# Runs a command in which 32-bit x86 Linux programs can start, such as the 32-bit side of wine
# that runs the 32-bit Windows build's tests. This machine's kernel runs no 32-bit program
# itself, so the command runs in a user + mount namespace of its own whose private
# binfmt_misc instance hands 32-bit x86 ELF programs to a qemu-i386 user-mode emulator.
# Nothing is registered machine-wide: other programs of the machine never see it.
#
#   run32.sh COMMAND [ARGS...]   runs the command; exits with its exit code
#   run32.sh --check             says whether 32-bit programs can run here (exit 0), or why not
#
# Exits with 77 (the tests' "skipped" code) when 32-bit programs cannot be run here: no
# private binfmt_misc (Linux before 6.7, or user namespaces switched off), or no emulator.
# The emulator is $TERMLINK_QEMU_I386, else build/run32/bin/qemu-i386 of the checkout
# (scripts/fetch-qemu-i386.sh puts it there).
set -uo pipefail
here=$(cd "${BASH_SOURCE[0]%/*}" && pwd)
unavailable=77

say() { echo "run32: $*" >&2; }

# Inside a namespace made by an outer run32.sh the registration is there already.
if [ "${TERMLINK_RUN32_ACTIVE:-}" = 1 ]; then
    if [ "${1:-}" = --check ]; then exit 0; fi
    exec "$@"
fi

if [ "${TERMLINK_RUN32_NAMESPACE:-}" != entered ]; then
    [ $# -ge 1 ] || { echo "usage: run32.sh COMMAND [ARGS...] | --check" >&2; exit 2; }
    emulator=${TERMLINK_QEMU_I386:-$here/../../build/run32/bin/qemu-i386}
    if [ ! -x "$emulator" ]; then
        say "no qemu-i386 emulator at $emulator (scripts/fetch-qemu-i386.sh fetches one)"
        exit $unavailable
    fi
    export TERMLINK_QEMU_I386
    TERMLINK_QEMU_I386=$(cd "${emulator%/*}" && pwd)/${emulator##*/}
    export TERMLINK_RUN32_NAMESPACE=entered
    exec unshare --user --map-root-user --mount --fork --kill-child -- "$0" "$@"
fi

# Now inside the new namespace: a private binfmt_misc, and one registration in it.
if ! mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>/dev/null; then
    say "this kernel offers no private binfmt_misc (needs Linux 6.7 or later)"
    exit $unavailable
fi
# Debian's qemu takes the preserved argv[0] (flag P) when its name ends in -binfmt-P.
interpreter=${TERMLINK_QEMU_I386}-binfmt-P
if [ ! -L "$interpreter" ]; then
    ln -sfn "${TERMLINK_QEMU_I386##*/}" "$interpreter" 2>/dev/null || {
        say "cannot make $interpreter"
        exit $unavailable
    }
fi
# 32-bit little-endian x86 ELF, executables and shared objects (e_type 2 or 3, e_machine 3).
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
# P keeps argv[0], O hands the program over opened, F opens the emulator now.
if ! printf ':termlink-i386:M::%s:%s:%s:POF' "$magic" "$mask" "$interpreter" \
        >/proc/sys/fs/binfmt_misc/register 2>/dev/null; then
    say "cannot register the emulator in the private binfmt_misc"
    exit $unavailable
fi
export TERMLINK_RUN32_ACTIVE=1
unset TERMLINK_RUN32_NAMESPACE

if [ "${1:-}" = --check ]; then
    # The 32-bit wine loader is a 32-bit program: it proves the whole chain.
    if [ -x /usr/lib/wine/wine ]; then
        if ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
            say "a 32-bit program does not start under $TERMLINK_QEMU_I386"
            exit $unavailable
        fi
    else
        say "wine's 32-bit side (package wine32:i386) is not installed"
        exit $unavailable
    fi
    exit 0
fi
exec "$@"
