#!/usr/bin/env bash
# check_import_libraries.py on 32-bit import libraries of a two-export list, made the way the
# build makes them and in the two ways that leave stdcall callers unresolved:
#   the export list given as it is: the libraries define _tlGoRun, which no caller refers to;
#   the decorated names without -k: _tlGoRun@4 is imported as tlGoRun@4, which the DLL does
#   not export.
# Usage: import_library_checker_test.sh
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
def=$here/fixtures/two_exports.def
work=$(mktemp -d "${TMPDIR:-/tmp}/implib.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
status=0

sed -E 's/^([A-Za-z_][A-Za-z0-9_]*)=([A-Za-z_][A-Za-z0-9_]*@[0-9]+)$/\2/' "$def" >"$work/decorated.def"
made() {  # made CASE: builds CASE.a and CASE.lib
    case $1 in
    build)
        cmake -DDEF="$def" -DDLLTOOL=i686-w64-mingw32-dlltool -DOUTPUT="$work/build.a" \
              -P "$source/cmake/StdcallImportLibrary.cmake" &&
        cmake -DDEF="$def" -DDLLTOOL=llvm-dlltool -DMACHINE=i386 -DOUTPUT="$work/build.lib" \
              -P "$source/cmake/MsvcImportLibrary.cmake" ;;
    as_listed)
        i686-w64-mingw32-dlltool -d "$def" -l "$work/as_listed.a" &&
        llvm-dlltool -m i386 -d "$def" -l "$work/as_listed.lib" ;;
    decorated_kept)
        i686-w64-mingw32-dlltool -d "$work/decorated.def" -l "$work/decorated_kept.a" &&
        llvm-dlltool -m i386 -d "$work/decorated.def" -l "$work/decorated_kept.lib" ;;
    esac
}

# case | library | exit status | a line the checker must print
while IFS='|' read -r case kind expected_status expected_line; do
    [ -n "$case" ] || continue
    expected_line=${expected_line//WORK/$work}
    [ -f "$work/$case.a" ] || made "$case" >"$work/$case.log" 2>&1 || { cat "$work/$case.log"; echo "FAILED: cannot make the $case libraries"; exit 1; }
    if [ "$kind" = gnu ]; then library=$work/$case.a; else library=$work/$case.lib; fi
    out=$(python3 "$here/check_import_libraries.py" --def "$def" --machine i386 "--$kind" "$library" 2>&1)
    actual_status=$?
    if [ "$actual_status" != "$expected_status" ] || ! grep -qxF "$expected_line" <<<"$out"; then
        echo "FAILED: $case, $kind: exit $actual_status (expected $expected_status), output:"
        sed 's/^/  /' <<<"$out"
        echo "  expected the line: $expected_line"
        status=1
    fi
done <<'EOF_CASES'
build|gnu|0|import libraries: 2 exports, each imported under its undecorated name: WORK/build.a
build|msvc|0|import libraries: 2 exports, each imported under its undecorated name: WORK/build.lib
as_listed|gnu|1|libtermlink.dll.a: no _tlGoRun@4
as_listed|msvc|1|termlink.lib: no _tlGoRunMul@8
decorated_kept|gnu|1|libtermlink.dll.a: _tlGoRun@4 imports tlGoRun@4, not tlGoRun
decorated_kept|msvc|1|termlink.lib: _tlGoRunMul@8 imports tlGoRunMul@8, not tlGoRunMul
EOF_CASES

[ $status -ne 0 ] || echo "import library checker: the build's libraries pass, both faulty kinds are caught"
exit $status
