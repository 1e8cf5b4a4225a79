#!/usr/bin/env bash
# Installs a Linux build, stripped, into a temporary prefix, moves the installed tree elsewhere
# (it must not depend on where it was installed), and uses it as an integrator would:
#   - the tree holds exactly the files it should, the versioned library under its soname and
#     the earlier name termlink.so, the licence, the notices and the change log, the simulator
#     and its page; its programs and library carry no symbol table or debug information;
#   - pkg-config gives plain paths: those of the prefix where it was installed, and with
#     --define-prefix those of the tree where it was moved;
#   - the command-line tool runs from it;
#   - a C program builds against it through pkg-config and through find_package(termlink),
#     records the soname as its dependency, and runs;
#   - a program that loads termlink.so by that name finds the library;
#   - the installed page on using the library documents the headers' record layouts, and its
#     example program (docs/example.c) builds and runs against the installed simulator.
# With an arm build folder, its install gives the terminal image.
# Usage: install_test.sh BUILD_DIR C_COMPILER [ARM_BUILD_DIR]
set -uo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: install_test.sh BUILD_DIR C_COMPILER [ARM_BUILD_DIR]" >&2
    exit 2
fi
build=$1
cc=$2
arm_build=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/install.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAILED: $*"
    status=1
}

if ! cmake --install "$build" --prefix "$work/installed" --strip >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAILED: cmake --install $build"
    exit 1
fi
# pkg-config, in place: the prefix the tree was installed to, plain paths.
export PKG_CONFIG_LIBDIR=$work/installed/lib/pkgconfig PKG_CONFIG_PATH=
# (pkg-config ends its line with a space.)
flags=$(pkg-config --cflags --libs termlink 2>&1 | sed 's/[[:space:]]*$//')
[ "$flags" = "-I$work/installed/include -L$work/installed/lib -ltermlink" ] ||
    fail "pkg-config in the installed tree gives: $flags"

mv "$work/installed" "$work/moved"
tree=$work/moved

# -- The installed files: regular files (f) and links (l -> target). The export file of each
# build type is named after it; it is listed as termlinkTargets-CONFIG.cmake.
cat >"$work/expected_tree" <<'EOF'
bin/termlink f
bin/termsim f
include/termlink.h f
include/termlink_legacy.h f
lib/cmake/termlink/termlinkConfig.cmake f
lib/cmake/termlink/termlinkConfigVersion.cmake f
lib/cmake/termlink/termlinkTargets-CONFIG.cmake f
lib/cmake/termlink/termlinkTargets.cmake f
lib/libtermlink.so l -> libtermlink.so.0
lib/libtermlink.so.0 l -> libtermlink.so.0.1.0
lib/libtermlink.so.0.1.0 f
lib/pkgconfig/termlink.pc f
lib/termlink.so l -> libtermlink.so.0
share/doc/termlink/CHANGELOG.md f
share/doc/termlink/LICENSE f
share/doc/termlink/THIRD-PARTY-NOTICES f
share/doc/termlink/cli.md f
share/doc/termlink/termsim.md f
share/doc/termlink/using-termlink.md f
EOF
(cd "$tree" && find . ! -type d -printf '%P %y\n' | while read -r path kind; do
     if [ "$kind" = l ]; then echo "$path l -> $(readlink "$path")"; else echo "$path $kind"; fi
 done) | sed 's/termlinkTargets-[a-z]*\.cmake/termlinkTargets-CONFIG.cmake/' | sort >"$work/actual_tree"
if ! diff -u "$work/expected_tree" "$work/actual_tree" >"$work/tree.diff"; then
    fail "the installed tree differs from the expected one (- expected, + installed):"
    sed -n '3,$p' "$work/tree.diff"
fi
for header in termlink.h termlink_legacy.h; do
    cmp -s "$source/include/$header" "$tree/include/$header" || fail "include/$header differs from the source"
done

for binary in bin/termlink bin/termsim lib/libtermlink.so.0.1.0; do
    sections=$(readelf -S -W "$tree/$binary" 2>&1)
    if grep -q -E ' \.(symtab|debug_[a-z]+) ' <<<"$sections"; then
        fail "$binary is not stripped"
    fi
done

soname=$(objdump -p "$tree/lib/libtermlink.so.0.1.0" 2>/dev/null | awk '$1 == "SONAME" { print $2 }')
[ "$soname" = libtermlink.so.0 ] || fail "the library's soname is '$soname', not libtermlink.so.0"

# -- The tool, from the moved tree, with no library path set: it finds the library beside it.
if out=$(env -u LD_LIBRARY_PATH "$tree/bin/termlink" error -107 2>&1); then
    [[ "$out" == "-107 NoDevice: "* ]] || fail "termlink error -107 printed: $out"
else
    fail "the installed termlink does not run: $out"
fi

# -- Consumers. Each must name the soname (not a path, not termlink.so) as its dependency.
check_consumer() {  # check_consumer HOW PROGRAM
    local how=$1 program=$2 needed out
    needed=$(objdump -p "$program" | awk '$1 == "NEEDED" && $2 ~ /termlink/ { print $2 }')
    [ "$needed" = libtermlink.so.0 ] || fail "$how: the consumer depends on '$needed', not libtermlink.so.0"
    if out=$(env LD_LIBRARY_PATH="$tree/lib" "$program" 2>&1); then
        echo "$how: $out"
    else
        fail "$how: the consumer failed: $out"
    fi
}

export PKG_CONFIG_LIBDIR=$tree/lib/pkgconfig PKG_CONFIG_PATH=
version=$(pkg-config --modversion termlink 2>&1)
[ "$version" = 0.1.0 ] || fail "pkg-config --modversion termlink: $version"
if flags=$(pkg-config --define-prefix --cflags --libs termlink 2>&1 | sed 's/[[:space:]]*$//') &&
   [ "$flags" = "-I$tree/include -L$tree/lib -ltermlink" ]; then
    # shellcheck disable=SC2086  # the flags are words
    if "$cc" -Wall -Wextra -Werror -o "$work/consumer_pkgconfig" "$here/consumer/consumer.c" $flags \
         >"$work/pkgconfig.log" 2>&1; then
        check_consumer pkg-config "$work/consumer_pkgconfig"
    else
        cat "$work/pkgconfig.log"
        fail "pkg-config: the consumer does not build with: $flags"
    fi
else
    fail "pkg-config --define-prefix --cflags --libs termlink in the moved tree: $flags"
fi

# -- The installed page: its record layouts match the installed headers, and its example
# program (the page's first C block, docs/example.c) builds the way the page says and runs
# against the installed simulator: it finds the USB terminal, reads its clock and copies a file.
doc=$tree/share/doc/termlink/using-termlink.md
python3 "$here/check_documented_layouts.py" "$doc" "$tree/include" "$cc" ||
    fail "the record layouts of using-termlink.md differ from the headers"
awk '/^```c$/ && !done { inside = 1; next } inside && /^```$/ { inside = 0; done = 1 } inside' "$doc" \
    >"$work/example.c"
cmp -s "$work/example.c" "$source/docs/example.c" || fail "the page's first example is not docs/example.c as it is"
# shellcheck disable=SC2046  # the flags are words
if ! "$cc" -Wall -Wextra -Werror "$work/example.c" $(pkg-config --define-prefix --cflags --libs termlink) \
       -o "$work/example" >"$work/example.log" 2>&1; then
    cat "$work/example.log"
    fail "the example program of using-termlink.md does not build"
else
    mkdir -p "$work/store" "$work/run"
    head -c 3000 /dev/zero | tr '\0' d >"$work/store/data.dbf"
    "$tree/bin/termsim" --usb "$work/usb" --store "$work/store" --ready-file "$work/ready" >"$work/termsim.log" 2>&1 &
    termsim=$!
    for _ in $(seq 100); do [ -s "$work/ready" ] && break; sleep 0.1; done
    out=$(cd "$work/run" && env LD_LIBRARY_PATH="$tree/lib" TERMLINK_USB_DIR="$work/usb" timeout 60 "$work/example" 2>&1)
    kill "$termsim" 2>/dev/null
    wait "$termsim" 2>/dev/null
    [[ "$out" == "terminal clock: 2024-06-01 08:00:00"*"copying: 100%"*"upload data.dbf: Ok (0) The operation completed." ]] ||
        fail "the page's example, run against the installed simulator, printed: $out"
    cmp -s "$work/store/data.dbf" "$work/run/data.dbf" || fail "the page's example did not copy data.dbf"
fi

if cmake -S "$here/consumer" -B "$work/consumer_build" -G Ninja -DCMAKE_C_COMPILER="$cc" \
       -DCMAKE_PREFIX_PATH="$tree" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF \
       >"$work/find_package.log" 2>&1 &&
   cmake --build "$work/consumer_build" >>"$work/find_package.log" 2>&1; then
    grep -q "termlink 0.1.0 from $tree/lib/cmake/termlink" "$work/find_package.log" ||
        fail "find_package: termlink was not found in the installed tree"
    check_consumer find_package "$work/consumer_build/consumer"
else
    cat "$work/find_package.log"
    fail "find_package: the consumer does not configure or build"
fi

# -- A program that loads the library by its earlier name.
if out=$(env LD_LIBRARY_PATH="$tree/lib" python3 - 2>&1 <<'EOF'
import ctypes
library = ctypes.CDLL("termlink.so")
message = ctypes.create_string_buffer(26)
link_ok = ctypes.c_int32(-1)
result = library.tlGetErrMsg(-107, message, ctypes.byref(link_ok))
print(result, link_ok.value, message.value.hex())
EOF
); then
    [ "$out" = "-100 0 c9e8b1b8b2bbb4e6d4da" ] || fail "termlink.so loaded by name answered: $out"
else
    fail "termlink.so cannot be loaded by name: $out"
fi

# -- The arm build's install: the terminal image, byte for byte.
if [ -n "$arm_build" ]; then
    if [ ! -f "$arm_build/terminal_app/widgetdemo.bin" ]; then
        fail "no terminal image in $arm_build (build the arm preset first)"
    elif cmake --install "$arm_build" --prefix "$work/arm" >"$work/arm.log" 2>&1; then
        cmp -s "$arm_build/terminal_app/widgetdemo.bin" "$work/arm/share/termlink/widgetdemo.bin" ||
            fail "the arm install holds no share/termlink/widgetdemo.bin equal to the built one"
        [ -f "$work/arm/share/termlink/widgetdemo.elf" ] || fail "the arm install holds no widgetdemo.elf"
    else
        cat "$work/arm.log"
        fail "cmake --install $arm_build"
    fi
fi

[ $status -ne 0 ] || echo "install: the installed tree is complete, relocatable and usable"
exit $status
