#!/usr/bin/env bash
# Builds wheels of the termlink package that bundle the library, into OUT_DIR, one for each
# PLATFORM=LIBRARY given:
#   linux_x86_64=.../libtermlink.so.0.1.0  termlink-<version>-py3-none-linux_x86_64.whl, with
#                                          libtermlink.so.0 (stripped)
#   win32=.../termlink.dll                 termlink-<version>-py3-none-win32.whl (32-bit DLL)
#   win_amd64=.../termlink.dll             termlink-<version>-py3-none-win_amd64.whl (64-bit DLL)
# Each is the package of bindings/python with the library beside its modules, where the
# package looks first. Offline: Debian's python3-setuptools and python3-wheel build them
# (pip wheel --no-build-isolation --no-index).
# Usage: build_wheels.sh OUT_DIR PLATFORM=LIBRARY...
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: build_wheels.sh OUT_DIR PLATFORM=LIBRARY..." >&2
    exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
shift

source "$here/../testing/find_python.sh"
python=$(find_python setuptools wheel pip)
if [ -z "$python" ]; then
    echo "build_wheels: no python3 with setuptools, wheel and pip (Debian: python3-setuptools python3-wheel python3-pip)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/wheels.XXXXXX")
trap 'rm -rf "$work"' EXIT

# wheel PLATFORM LIBRARY: the package with LIBRARY beside its modules, under the name the
# package loads on that platform.
wheel() {
    local platform=$1 library=$2 stage=$work/$1 name
    case $platform in
        linux_x86_64) name=libtermlink.so.0 ;;
        win32 | win_amd64) name=termlink.dll ;;
        *) echo "build_wheels: unknown platform $platform" >&2; exit 2 ;;
    esac
    [ -f "$library" ] || { echo "build_wheels: $library does not exist" >&2; exit 1; }
    mkdir -p "$stage"
    cp "$here/pyproject.toml" "$here/setup.py" "$here/README.md" "$stage/"
    cp -L "$here/LICENSE" "$here/THIRD-PARTY-NOTICES" "$stage/"
    cp -r "$here/termlink" "$stage/termlink"
    rm -rf "$stage/termlink/__pycache__"
    if [ "$platform" = linux_x86_64 ]; then
        strip --strip-unneeded -o "$stage/termlink/$name" "$library"
    else
        cp "$library" "$stage/termlink/$name"
    fi
    TERMLINK_WHEEL_PLATFORM=$platform PIP_DISABLE_PIP_VERSION_CHECK=1 \
        "$python" -m pip wheel --quiet --no-deps --no-build-isolation --no-index -w "$out" "$stage"
}

for pair in "$@"; do
    wheel "${pair%%=*}" "${pair#*=}"
done
