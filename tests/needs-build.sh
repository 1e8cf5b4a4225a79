#!/usr/bin/env bash
# Runs a test that uses what another preset builds (the arm image, the 32-bit DLL, a Windows
# build's test client, the native simulator). While one of those files is missing, the test
# is reported skipped (exit 77), naming the file and the preset that makes it, rather than
# failing: each preset's suite runs on its own.
# Usage: needs-build.sh PRESET FILE... -- COMMAND [ARGS...]
set -uo pipefail

usage() {
    echo "usage: needs-build.sh PRESET FILE... -- COMMAND [ARGS...]" >&2
    exit 2
}
[ $# -ge 4 ] || usage
preset=$1
shift
files=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    files+=("$1")
    shift
done
[ $# -ge 2 ] && [ ${#files[@]} -ge 1 ] || usage
shift

for file in "${files[@]}"; do
    if [ ! -e "$file" ]; then
        echo "skipped: this test needs $file of the $preset build:" \
            "cmake --preset $preset && cmake --build --preset $preset"
        exit 77
    fi
done
exec "$@"
