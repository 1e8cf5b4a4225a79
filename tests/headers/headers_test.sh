#!/usr/bin/env bash
# Compiles the public headers as callers' programs do, in every language standard a caller may
# still use (C89 to C11, C++98 to C++17), with warnings as errors and the standards' pedantic
# checks; with the Windows cross compilers too, where the functions are stdcall. Two programs
# must not compile: a record of the wrong size (the header's compile-time check), and on
# 32-bit Windows a C-convention callback given to the typed progress pointer.
# Usage: headers_test.sh INCLUDE_DIR CC CXX [I686_CC X86_64_CC]
set -uo pipefail

if [ $# -ne 3 ] && [ $# -ne 5 ]; then
    echo "usage: headers_test.sh INCLUDE_DIR CC CXX [I686_CC X86_64_CC]" >&2
    exit 2
fi
include=$1
cc=$2
cxx=$3
i686=${4:-}
x86_64=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/headers.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
status=0
passed=0

flags=(-fsyntax-only -Wall -Wextra -Werror -pedantic-errors -I"$include")
# The size check's two forms: a static assertion, or an array of negative size.
size_refused='static assert|is negative'

compiles() {  # compiles WHAT COMPILER ARGUMENTS...: must compile
    local what=$1
    shift
    if "$@" >"$work/log" 2>&1; then
        passed=$((passed + 1))
    else
        echo "FAILED: $what does not compile:"
        sed 's/^/  /' "$work/log" | head -20
        status=1
    fi
}
refused() {  # refused WHAT REASON COMPILER ARGUMENTS...: must not compile, for REASON (a regex)
    local what=$1 reason=$2
    shift 2
    if "$@" >"$work/log" 2>&1; then
        echo "FAILED: $what compiles, and must not"
        status=1
    elif ! grep -q -E "$reason" "$work/log"; then
        echo "FAILED: $what is refused, but not for /$reason/:"
        sed 's/^/  /' "$work/log" | head -20
        status=1
    else
        passed=$((passed + 1))
    fi
}
as_cxx() {  # as_cxx FILE: a copy named .cpp, for compilers that choose the language by name
    cp "$here/$1" "$work/${1%.c}.cpp"
    echo "$work/${1%.c}.cpp"
}

for standard in c89 c99 c11; do
    compiles "caller.c as $standard" "$cc" -std="$standard" "${flags[@]}" "$here/caller.c"
    refused "a wrong record size as $standard" "$size_refused" "$cc" -std="$standard" "${flags[@]}" "$here/wrong_size.c"
done
for standard in c++98 c++11 c++17; do
    compiles "caller.c as $standard" "$cxx" -std="$standard" "${flags[@]}" "$(as_cxx caller.c)"
    refused "a wrong record size as $standard" "$size_refused" "$cxx" -std="$standard" "${flags[@]}" "$(as_cxx wrong_size.c)"
done

for compiler in $i686 $x86_64; do
    name=$(basename "$compiler")
    compiler_cxx=${compiler%gcc}g++
    for standard in c89 c11; do
        compiles "caller.c with $name as $standard" "$compiler" -std="$standard" "${flags[@]}" "$here/caller.c"
    done
    for standard in c++98 c++17; do
        compiles "caller.c with $name as $standard" "$compiler_cxx" -std="$standard" "${flags[@]}" "$(as_cxx caller.c)"
    done
done
# Without the pedantic checks, which refuse the cast of a function pointer to void * as well.
if [ -n "$i686" ]; then
    refused "a C-convention callback as the stdcall pointer (i686, C)" "incompatible pointer type" \
        "$i686" -std=c11 -fsyntax-only -Wall -Wextra -Werror -I"$include" "$here/wrong_convention.c"
    refused "a C-convention callback as the stdcall pointer (i686, C++)" "invalid conversion" \
        "${i686%gcc}g++" -std=c++17 -fsyntax-only -Wall -Wextra -Werror -I"$include" "$(as_cxx wrong_convention.c)"
fi

[ $status -ne 0 ] || echo "headers: $passed compilations as expected"
exit $status
