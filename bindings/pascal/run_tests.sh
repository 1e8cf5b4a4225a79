#!/usr/bin/env bash
# Compiles the Pascal units, their test programs and the README's examples with fpc, and runs
# them against the terminal simulator. The examples are built and run by the README's own
# commands, with the library's folder and the output folder of this run in place of the
# folders the README names.
# Usage: run_tests.sh LIBRARY TERMSIM BUILD_FOLDER
# Exit 77 (skipped) when fpc is missing (scripts/setup.sh installs Debian's fpc).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_tree=$(cd "$here/../.." && pwd)
library=$(realpath "$1")
termsim=$(realpath "$2")
out=$3

command -v fpc >/dev/null || { echo "SKIPPED: fpc is not installed (Debian: fpc)"; exit 77; }

rm -rf "$out" && mkdir -p "$out/readme" || exit 1
out=$(cd "$out" && pwd)
library_folder=$(dirname "$library")
compile() {
    # -Sew: every warning fails the build. fpc links the unit's library as -ltermlink: the
    # library's folder holds libtermlink.so, and the programs then ask for its soname.
    fpc -vw -Sew -FU"$out" -FE"$out" -Fu"$here" -Fu"$here/tests" -Fl"$library_folder" "$@" >"$out/fpc.log" 2>&1 ||
        { cat "$out/fpc.log"; echo "FAIL: fpc $*"; exit 1; }
}
compile "$here/tests/termlink_test.pas"
compile "$here/tests/classes_test.pas"
export LD_LIBRARY_PATH="$library_folder${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

status=0
for program in example classes_example; do
    if sed -n "/^\`\`\`pascal $program\$/,/^\`\`\`\$/p" "$here/README.md" | sed '1d;$d' | cmp -s - "$here/$program.pas"; then
        echo "ok: the README shows $program.pas as it is"
    else
        echo "FAIL: the README's $program differs from $program.pas"
        status=1
    fi
done
"$here/../testing/with_termsim.sh" "$termsim" "$out/termlink_test" || status=1
"$here/../testing/with_termsim.sh" "$termsim" "$out/classes_test" || status=1

# The README's commands: "mkdir", "fpc" lines build, the others run an example. Its folders
# are the native build's (build/native/bin) and build/pascal; this run's are put in their place.
readme_commands=$(sed -n '/^```sh$/,/^```$/p' "$here/README.md" | sed '1d;$d' |
                  sed -e "s|build/native/bin|$library_folder|g" -e "s|build/pascal|$out/readme|g")
if [ -z "$readme_commands" ]; then
    echo "FAIL: the README shows no commands"
    exit 1
fi
echo "== the README's commands"
grep -E '^(mkdir|fpc) ' <<<"$readme_commands" >"$out/build.sh"
grep -v -E '^(mkdir|fpc) ' <<<"$readme_commands" >"$out/run.sh"
if (cd "$source_tree" && bash -e "$out/build.sh") >"$out/readme-build.log" 2>&1; then
    echo "ok: the README's build commands, from the top of the source tree"
else
    cat "$out/readme-build.log"
    echo "FAIL: the README's build commands"
    exit 1
fi
[ -s "$out/run.sh" ] || { echo "FAIL: the README shows no command that runs an example"; exit 1; }

examples_check() {
    head -c 2000 /dev/zero | tr '\0' r >readings.dbf
    local expected="1 2000 readings.dbf" printed
    printed=$(bash "$out/run.sh" 2>&1)
    if [ "$printed" = "$expected"$'\n'"$expected" ]; then
        echo "ok: the README's examples"
    else
        echo "FAIL: the README's examples printed:"; echo "$printed"
        return 1
    fi
    # Without a terminal: the library's code and GBK message; the class wrapper's exception.
    printed=$(TERMLINK_USB_DIR=$PWD/no-usb bash "$out/run.sh" 2>&1)
    expected="error -107: 设备不存在"$'\n'"NoDevice: No terminal: the port cannot be opened, or no USB terminal matches. (-107)"
    if [ "$(iconv -f GBK -t UTF-8 <<<"$printed")" = "$expected" ]; then
        echo "ok: the README's examples without a terminal"
    else
        echo "FAIL: the README's examples without a terminal printed:"; iconv -f GBK -t UTF-8 <<<"$printed"
        return 1
    fi
}
export -f examples_check
export out
"$here/../testing/with_termsim.sh" "$termsim" bash -c examples_check || status=1
exit $status
