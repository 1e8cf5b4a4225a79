#!/usr/bin/env bash
# Compiles the C# binding and its tests with mcs, and runs them under mono against the terminal
# simulator; then builds and runs the README's example with the README's own commands.
# Usage: run_tests.sh LIBRARY TERMSIM BUILD_FOLDER
# Exit 77 (skipped) when mcs, mono or mono's code page 936 is missing (scripts/setup.sh
# installs mono-mcs, mono-runtime and libmono-i18n-cjk4.0-cil).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
library=$(realpath "$1")
termsim=$(realpath "$2")
out=$3

for tool in mcs mono; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (Debian: mono-mcs, mono-runtime)"; exit 77; }
done

rm -rf "$out" && mkdir -p "$out/readme" || exit 1
out=$(cd "$out" && pwd)
library_folder=$(dirname "$library")
compile() { mcs -nologo -warnaserror+ -warn:4 "$@" || { echo "FAIL: mcs $*"; exit 1; }; }
# -doc: every public type and member must carry its XML comment (a missing one is a warning).
compile -target:library -doc:"$out/Termlink.Net.xml" -out:"$out/Termlink.Net.dll" "$here"/*.cs
compile -r:"$out/Termlink.Net.dll" -out:"$out/TermlinkTests.exe" "$here/tests/TermlinkTests.cs"

# The library beside the assembly, by the name mono looks for ("termlink": libtermlink.so).
ln -sf "$library" "$out/libtermlink.so"
export LC_ALL=C.UTF-8 MONO_ENV_OPTIONS=--debug
echo 'class C { static void Main() { System.Text.Encoding.GetEncoding(936); } }' >"$out/Gbk936.cs"
compile -out:"$out/Gbk936.exe" "$out/Gbk936.cs"
if ! mono "$out/Gbk936.exe" >/dev/null 2>&1; then
    echo "SKIPPED: mono has no code page 936 (Debian: libmono-i18n-cjk4.0-cil)"
    exit 77
fi

status=0
if sed -n '/^```csharp$/,/^```$/p' "$here/README.md" | sed '1d;$d' | cmp -s - "$here/example/Example.cs"; then
    echo "ok: the README shows example/Example.cs as it is"
else
    echo "FAIL: the README's example differs from example/Example.cs"
    status=1
fi
"$here/../testing/with_termsim.sh" "$termsim" mono "$out/TermlinkTests.exe" || status=1

# The README's commands: the two "mcs" lines build (from the top of the source tree), the
# others run the example. Its library folder is the native build's (build/native/bin); this
# run's is put in its place.
readme_commands=$(sed -n '/^```sh$/,/^```$/p' "$here/README.md" | sed '1d;$d' |
                  sed -e "s|build/native/bin|$library_folder|g" -e "s|bindings/csharp/|$here/|g")
grep -E '^mcs ' <<<"$readme_commands" >"$out/build.sh"
grep -v -E '^mcs ' <<<"$readme_commands" >"$out/run.sh"
if [ ! -s "$out/build.sh" ] || [ ! -s "$out/run.sh" ]; then
    echo "FAIL: the README shows no commands that build and run the example"
    exit 1
fi
if (cd "$out/readme" && bash -e "$out/build.sh") >"$out/readme-build.log" 2>&1; then
    echo "ok: the README's build commands"
else
    cat "$out/readme-build.log"
    echo "FAIL: the README's build commands"
    exit 1
fi

echo "== the README's example"
example_check() {
    cp "$out/readme/Termlink.Net.dll" "$out/readme/Example.exe" .
    head -c 2000 /dev/zero | tr '\0' r >readings.dbf
    env -u LD_LIBRARY_PATH bash "$out/run.sh" >example.out 2>&1
    local expected
    expected=$(printf '%s\n' 0% 51% 100% "1 2000 2024-06-01 08:00:00 readings.dbf" "-100 InvalidParameter 无效的参数")
    if [ "$(cat example.out)" = "$expected" ]; then
        echo "ok: the README's example"
    else
        echo "FAIL: the README's example printed:"; cat example.out
        return 1
    fi
}
export -f example_check
export out
"$here/../testing/with_termsim.sh" "$termsim" bash -c example_check || status=1
exit $status
