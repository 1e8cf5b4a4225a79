#!/usr/bin/env bash
# Compiles the C# binding, its tests and the README's example with mcs, and runs them under
# mono against the terminal simulator.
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

rm -rf "$out" && mkdir -p "$out" || exit 1
compile() { mcs -nologo -warnaserror+ -warn:4 "$@" || { echo "FAIL: mcs $*"; exit 1; }; }
compile -target:library -out:"$out/Termlink.Net.dll" "$here"/*.cs
cp "$here/Termlink.Net.dll.config" "$out/"
compile -r:"$out/Termlink.Net.dll" -out:"$out/TermlinkTests.exe" "$here/tests/TermlinkTests.cs"
# The README's example, as a user would copy it.
sed -n '/^```csharp$/,/^```$/p' "$here/README.md" | sed '1d;$d' >"$out/Example.cs"
compile -r:"$out/Termlink.Net.dll" -out:"$out/Example.exe" "$out/Example.cs"

# The library beside the assembly, by the name the dllmap gives.
ln -sf "$library" "$out/termlink.so"
export LC_ALL=C.UTF-8 MONO_ENV_OPTIONS=--debug
echo 'class C { static void Main() { System.Text.Encoding.GetEncoding(936); } }' >"$out/Gbk936.cs"
compile -out:"$out/Gbk936.exe" "$out/Gbk936.cs"
if ! mono "$out/Gbk936.exe" >/dev/null 2>&1; then
    echo "SKIPPED: mono has no code page 936 (Debian: libmono-i18n-cjk4.0-cil)"
    exit 77
fi

status=0
"$here/../testing/with_termsim.sh" "$termsim" mono "$out/TermlinkTests.exe" || status=1

echo "== the README's example"
example_check() {
    head -c 2000 /dev/zero | tr '\0' r >readings.dbf
    mono "$out/Example.exe" >example.out 2>&1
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
