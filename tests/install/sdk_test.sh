#!/usr/bin/env bash
# Makes the SDK archive of a Windows build with its own CPack configuration (what
# `cmake --build --preset win --target package` runs), into a temporary folder, and checks it:
#   - the archive's listing, exactly, and its SHA-256 file;
#   - the licence, the notices and the change log are the source tree's; the bindings, the
#     examples and the Python wheel of this DLL are there;
#   - the DLL and the tool are stripped, are programs of the build's machine, carry their
#     version resource, and import system DLLs only;
#   - both import libraries, entry by entry: each decorated symbol a caller refers to is
#     imported under the undecorated name the DLL exports (check_import_libraries.py);
#   - what linkers make of them: a program referring to every export links with MinGW against
#     lib/libtermlink.dll.a and with lld-link (Microsoft's linker's rules) against
#     lib/termlink.lib, and each imports exactly the export list from termlink.dll;
#   - a C program written against include/ links with MinGW, on the command line and through
#     the SDK's CMake package, and an MSVC project is given lib/termlink.lib by that package;
#     the SDK's C example builds with MinGW, warnings as errors.
# Usage: sdk_test.sh BUILD_DIR 32|64
# Exit status 77 (skipped) when BUILD_DIR is not a configured Windows build.
set -uo pipefail

if [ $# -ne 2 ] || { [ "$2" != 32 ] && [ "$2" != 64 ]; }; then
    echo "usage: sdk_test.sh BUILD_DIR 32|64" >&2
    exit 2
fi
build=$1
bits=$2
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
if [ "$bits" = 32 ]; then
    system=win32 machine=i386 format=COFF-i386 mingw=i686-w64-mingw32 wheel_platform=win32
    clang_target=i686-pc-windows-msvc lld_machine=x86 toolchain=mingw-i686.cmake
else
    system=win64 machine=x86-64 format=COFF-x86-64 mingw=x86_64-w64-mingw32 wheel_platform=win_amd64
    clang_target=x86_64-pc-windows-msvc lld_machine=x64 toolchain=mingw-x86_64.cmake
fi
version=0.1.0
top=termlink-$version-$system

# Without that build there is nothing to pack: skipped (77), not passed.
if [ ! -f "$build/CPackConfig.cmake" ]; then
    echo "skipped: $build holds no CPack configuration (configure and build its preset first)"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/sdk.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAILED: $*"
    status=1
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAILED: cpack of $build"
    exit 1
fi
archive=$work/package/$top.zip
if [ ! -f "$archive" ]; then
    echo "FAILED: cpack made no $top.zip:"
    ls "$work/package"
    exit 1
fi
(cd "$work/package" && sha256sum --quiet -c "$top.zip.sha256") || fail "$top.zip.sha256 does not match the archive"

# -- The listing: every file below the archive's top folder. The Python modules and the C#
# sources are those of the source tree's bindings.
{
cat <<EOF
CHANGELOG.md
LICENSE
README.md
THIRD-PARTY-NOTICES
bindings/csharp/README.md
bindings/csharp/Termlink.Net.csproj
bindings/pascal/README.md
bindings/pascal/termlink.pas
bindings/pascal/termlinkclasses.pas
bindings/python/LICENSE
bindings/python/README.md
bindings/python/THIRD-PARTY-NOTICES
bindings/python/pyproject.toml
bindings/python/setup.py
bindings/python/termlink-$version-py3-none-$wheel_platform.whl
bindings/python/termlink/py.typed
bindings/vb/README.md
bindings/vb/termlink.bas
examples/Example.bas
examples/Example.cs
examples/classes_example.pas
examples/example.c
examples/example.pas
examples/example.py
EOF
(cd "$source/bindings/csharp" && ls ./*.cs) | sed 's|^\./|bindings/csharp/|'
(cd "$source/bindings/python/termlink" && ls ./*.py) | sed 's|^\./|bindings/python/termlink/|'
cat <<'EOF'
bin/termlink.dll
bin/termlink.exe
include/termlink.h
include/termlink_legacy.h
lib/cmake/termlink/termlinkConfig.cmake
lib/cmake/termlink/termlinkConfigVersion.cmake
lib/cmake/termlink/termlinkTargets-CONFIG.cmake
lib/cmake/termlink/termlinkTargets.cmake
lib/libtermlink.dll.a
lib/pkgconfig/termlink.pc
lib/termlink.def
lib/termlink.lib
share/doc/termlink/cli.md
share/doc/termlink/using-termlink.md
EOF
} | LC_ALL=C sort >"$work/expected_listing"
cmake -E tar tf "$archive" | grep -v '/$' >"$work/listing"
grep -v "^$top/" "$work/listing" | sed 's/^/outside the top folder: /' >"$work/stray"
if [ -s "$work/stray" ]; then
    fail "the archive holds files outside $top/:"
    cat "$work/stray"
fi
sed -n "s|^$top/||p" "$work/listing" | sed 's/termlinkTargets-[a-z]*\.cmake/termlinkTargets-CONFIG.cmake/' |
    LC_ALL=C sort >"$work/actual_listing"
if ! diff -u "$work/expected_listing" "$work/actual_listing" >"$work/listing.diff"; then
    fail "the archive's listing differs (- expected, + in $top.zip):"
    sed -n '3,$p' "$work/listing.diff"
fi

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$archive") || { echo "FAILED: cannot unpack $archive"; exit 1; }
sdk=$work/unpacked/$top

# -- The binaries: stripped, of the build's machine, with their version resource; system DLLs
# only (the C++ runtime and the threads are linked in; the common controls are loaded from the
# system folder when a progress window is first shown, not imported).
for program in bin/termlink.dll bin/termlink.exe; do
    [ -f "$sdk/$program" ] || continue
    header=$(llvm-readobj --file-headers "$sdk/$program" 2>&1)
    grep -q "^Format: $format\$" <<<"$header" || fail "$program is not a $format program"
    if llvm-objdump -h "$sdk/$program" | grep -q ' \.debug_'; then
        fail "$program holds debug sections"
    fi
    resources=$(llvm-readobj --coff-resources "$sdk/$program" 2>&1)
    grep -q 'Type: VERSIONINFO' <<<"$resources" || fail "$program has no version resource"
    llvm-readobj --coff-imports "$sdk/$program" | awk '/^  Name: / { print tolower($2) }' | sort -u >"$work/dlls"
    grep -v -x -E 'kernel32\.dll|msvcrt\.dll|user32\.dll|setupapi\.dll|ws2_32\.dll|advapi32\.dll|shell32\.dll|termlink\.dll' \
        "$work/dlls" >"$work/other_dlls"
    if [ -s "$work/other_dlls" ]; then
        fail "$program imports DLLs that are not the system's: $(tr '\n' ' ' <"$work/other_dlls")"
    fi
done
for file in LICENSE THIRD-PARTY-NOTICES CHANGELOG.md; do
    cmp -s "$source/$file" "$sdk/$file" || fail "$file differs from the source tree's"
done
# The wheel holds this very DLL: the same bytes but for the time stamp and checksum that
# stripping the archive's files writes anew.
python3 - "$sdk/bindings/python/termlink-$version-py3-none-$wheel_platform.whl" "$sdk/bin/termlink.dll" <<'PYTHON' ||
import sys, zipfile

def without_stamp(data):
    data = bytearray(data)
    header = int.from_bytes(data[0x3C:0x40], "little")
    data[header + 8:header + 12] = bytes(4)  # TimeDateStamp of the COFF header
    data[header + 24 + 64:header + 24 + 68] = bytes(4)  # CheckSum of the optional header
    return bytes(data)

with zipfile.ZipFile(sys.argv[1]) as wheel, open(sys.argv[2], "rb") as dll:
    sys.exit(0 if without_stamp(wheel.read("termlink/termlink.dll")) == without_stamp(dll.read()) else 1)
PYTHON
    fail "the Python wheel does not hold bin/termlink.dll"

# -- The import libraries, entry by entry.
python3 "$here/check_import_libraries.py" --def "$sdk/lib/termlink.def" --machine "$machine" \
    --gnu "$sdk/lib/libtermlink.dll.a" --msvc "$sdk/lib/termlink.lib" --dll "$sdk/bin/termlink.dll" ||
    fail "the import libraries do not match the export list"

# -- What the linkers make of them. The program declares every export with its argument bytes
# (N/4 int arguments for NAME@N), as a caller's header does, and keeps every address.
awk -F'[=@]' '/^[A-Za-z_][A-Za-z0-9_]*=[A-Za-z_][A-Za-z0-9_]*@[0-9]+[ \t]*$/ {
        arguments = ""
        for (i = 0; i < $3 / 4; i++) arguments = arguments (i ? ", " : "") "int"
        printf "int __stdcall %s(%s);\n", $1, arguments == "" ? "void" : arguments
        names[++count] = $1
    }
    END {
        print "const void *const every_export[] = {"
        for (i = 1; i <= count; i++) printf "    (const void *)%s,\n", names[i]
        print "};"
        print "int main(void) { return every_export[0] == 0; }"
    }' "$sdk/lib/termlink.def" >"$work/every_export.c"
awk -F= '/^[A-Za-z_][A-Za-z0-9_]*=/ { print $1 }' "$sdk/lib/termlink.def" | sort >"$work/listed_names"

imported_names() {  # imported_names PROGRAM: the names it imports from termlink.dll, sorted
    llvm-readobj --coff-imports "$1" |
        awk '/^  Name: / { inside = ($2 == "termlink.dll") } inside && /^  Symbol: / { print $2 }' | sort
}
check_imports() {  # check_imports HOW PROGRAM
    imported_names "$2" >"$work/imported"
    if ! diff -u "$work/listed_names" "$work/imported" >"$work/imports.diff"; then
        fail "$1: the program does not import the export list from termlink.dll (- listed, + imported):"
        sed -n '3,$p' "$work/imports.diff"
    fi
}

# MinGW: no stdcall fix-up, which would quietly bind a decorated reference to a plain symbol.
if "$mingw-gcc" -O0 -o "$work/every_export_mingw.exe" "$work/every_export.c" "$sdk/lib/libtermlink.dll.a" \
       -Wl,--disable-stdcall-fixup >"$work/mingw.log" 2>&1; then
    check_imports "MinGW, libtermlink.dll.a" "$work/every_export_mingw.exe"
else
    head -40 "$work/mingw.log"
    fail "MinGW: a program referring to every export does not link against libtermlink.dll.a"
fi
if clang --target="$clang_target" -ffreestanding -O0 -c -o "$work/every_export.obj" "$work/every_export.c" \
       >"$work/msvc.log" 2>&1 &&
   lld-link /nologo /entry:main /subsystem:console /nodefaultlib /machine:"$lld_machine" \
       /out:"$work/every_export_msvc.exe" "$work/every_export.obj" "$sdk/lib/termlink.lib" >>"$work/msvc.log" 2>&1; then
    check_imports "lld-link, termlink.lib" "$work/every_export_msvc.exe"
else
    head -40 "$work/msvc.log"
    fail "lld-link: a program referring to every export does not link against termlink.lib"
fi

# -- A program written against the SDK's header, linked with MinGW on the command line.
if "$mingw-gcc" -Wall -Wextra -Werror -I"$sdk/include" -o "$work/consumer.exe" "$here/consumer/consumer.c" \
       -L"$sdk/lib" -ltermlink -Wl,--disable-stdcall-fixup >"$work/consumer.log" 2>&1; then
    for name in tlGetErrMsg tlHashDeviceName thrdQueryStatus; do
        imported_names "$work/consumer.exe" | grep -qx "$name" || fail "consumer.exe does not import $name from termlink.dll"
    done
else
    cat "$work/consumer.log"
    fail "MinGW: consumer.c does not link against the SDK"
fi

# -- The SDK's CMake package: a MinGW project builds the consumer through it; an MSVC project
# is given the import library in Microsoft's format (no MSVC here: the project is configured
# as one, not built). Only this SDK is searched.
package_options=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchains/$toolchain"
                 -Dtermlink_DIR="$sdk/lib/cmake/termlink" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
if cmake -S "$here/consumer" -B "$work/consumer_mingw" "${package_options[@]}" >"$work/package.log" 2>&1 &&
   cmake --build "$work/consumer_mingw" >>"$work/package.log" 2>&1; then
    grep -q "termlink import library: $sdk/lib/libtermlink.dll.a" "$work/package.log" ||
        fail "find_package: a MinGW project is not given lib/libtermlink.dll.a"
    imported_names "$work/consumer_mingw/consumer.exe" | grep -qx tlGetErrMsg ||
        fail "find_package: the consumer does not import tlGetErrMsg from termlink.dll"
else
    tail -40 "$work/package.log"
    fail "find_package: the consumer does not build against the SDK with MinGW"
fi
if cmake -S "$here/consumer" -B "$work/consumer_msvc" "${package_options[@]}" -DMSVC=1 \
       >"$work/package_msvc.log" 2>&1; then
    grep -q "termlink import library: $sdk/lib/termlink.lib" "$work/package_msvc.log" ||
        fail "find_package: an MSVC project is not given lib/termlink.lib"
else
    tail -40 "$work/package_msvc.log"
    fail "find_package: an MSVC project does not configure against the SDK"
fi

# -- The SDK's C example, as its README builds it with MinGW.
if ! "$mingw-gcc" -Wall -Wextra -Werror -I"$sdk/include" "$sdk/examples/example.c" -L"$sdk/lib" -ltermlink \
       -o "$work/example.exe" >"$work/example.log" 2>&1; then
    cat "$work/example.log"
    fail "MinGW: examples/example.c does not build against the SDK"
fi

[ $status -ne 0 ] || echo "sdk: $top.zip holds the files it should; its import libraries and package serve MinGW and MSVC callers"
exit $status
