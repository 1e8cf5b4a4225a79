#!/usr/bin/env bash
# The NuGet package as an integrator uses it (offline, as CI is):
#   - build_package.sh makes it; its files are listed exactly, each runtime's library is of its
#     platform's machine;
#   - a small project (consumer/) installs it from a local folder with nuget, builds with
#     xbuild, finds the native library copied beside it by the package's targets, and runs
#     under mono against the terminal simulator;
#   - the targets choose the Windows DLL by the project's platform: x64 the 64-bit one, x86 the
#     32-bit one, and AnyCPU without Prefer32Bit the 32-bit one with a warning.
# Usage: package_test.sh LINUX_LIBRARY WIN32_DLL WIN64_DLL TERMSIM
# Exit 77 (skipped) when xbuild, nuget or mono is missing, or a Windows build's DLL.
set -uo pipefail

if [ $# -ne 4 ]; then
    echo "usage: package_test.sh LINUX_LIBRARY WIN32_DLL WIN64_DLL TERMSIM" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
library=$(realpath "$1")
win32_dll=$2
win64_dll=$3
termsim=$(realpath "$4")
version=$(sed -n 's|.*<version>\(.*\)</version>.*|\1|p' "$here/Termlink.Net.nuspec")
for tool in xbuild nuget mono; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (Debian: mono-xbuild, nuget, mono-runtime)"; exit 77; }
done
for dll in "$win32_dll" "$win64_dll"; do
    [ -f "$dll" ] || { echo "SKIPPED: $dll is missing (build the win and win64 presets first)"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/nuget-test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME"
status=0
fail() {
    echo "FAILED: $*"
    status=1
}

if ! bash "$here/build_package.sh" "$work/feed" "$library" "$win32_dll" "$win64_dll" >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "FAILED: build_package.sh"
    exit 1
fi
package=$work/feed/Termlink.Net.$version.nupkg

# -- The package's files, and the machine of each native library.
python3 - "$package" <<'PYTHON' || status=1
import sys, zipfile

expected = {
    "Termlink.Net.nuspec", "lib/net462/Termlink.Net.dll", "lib/net462/Termlink.Net.xml",
    "build/net462/Termlink.Net.targets", "runtimes/win-x86/native/termlink.dll",
    "runtimes/win-x64/native/termlink.dll", "runtimes/linux-x64/native/libtermlink.so",
    "LICENSE", "THIRD-PARTY-NOTICES",
}
machines = {"runtimes/win-x86/native/termlink.dll": 0x14C, "runtimes/win-x64/native/termlink.dll": 0x8664,
            "runtimes/linux-x64/native/libtermlink.so": 62}
with zipfile.ZipFile(sys.argv[1]) as package:
    # NuGet's own parts: [Content_Types].xml, _rels/, package/services/.
    listed = {name for name in package.namelist()
              if not name.startswith(("_rels/", "package/", "[Content_Types]"))}
    if listed != expected:
        print(f"FAILED: the package holds {sorted(listed)}; missing {sorted(expected - listed)}, "
              f"extra {sorted(listed - expected)}")
        sys.exit(1)
    for name, machine in machines.items():
        data = package.read(name)
        if data[:4] == b"\x7fELF":
            found = int.from_bytes(data[18:20], "little")
        else:
            header = int.from_bytes(data[0x3C:0x40], "little")
            found = int.from_bytes(data[header + 4:header + 6], "little")
        if found != machine:
            print(f"FAILED: {name} is for machine {found:#x}, not {machine:#x}")
            sys.exit(1)
    if b"<summary>" not in package.read("lib/net462/Termlink.Net.xml"):
        print("FAILED: the XML documentation holds no summaries")
        sys.exit(1)
print(f"package: {sys.argv[1].rsplit('/', 1)[-1]}, {len(listed)} files, each library of its machine")
PYTHON

# -- The consumer: installed from the local folder, built, run against the simulator.
consumer=$work/consumer
cp -r "$here/consumer" "$consumer"
cp -r "$here/../mono" "$consumer/mono"
if ! (cd "$consumer" && nuget install Termlink.Net -Version "$version" -Source "$work/feed" -OutputDirectory packages \
          -NonInteractive >"$work/install.log" 2>&1); then
    cat "$work/install.log"
    fail "nuget install from the local folder"
elif ! xbuild /nologo /verbosity:quiet "$consumer/Consumer.csproj" >"$work/consumer.log" 2>&1; then
    cat "$work/consumer.log"
    fail "the consumer does not build"
else
    cmp -s "$consumer/bin/Release/libtermlink.so" "$consumer/packages/Termlink.Net.$version/runtimes/linux-x64/native/libtermlink.so" ||
        fail "the package's targets did not put libtermlink.so beside the program"
    run_consumer() { cd "$consumer_dir" && env -u LD_LIBRARY_PATH mono bin/Release/Consumer.exe; }
    export -f run_consumer
    out=$(consumer_dir=$consumer bash "$here/../../testing/with_termsim.sh" "$termsim" bash -c run_consumer 2>&1)
    expected="1 5 hello.txt
NoDevice: No terminal: the port cannot be opened, or no USB terminal matches. (-107)"
    [ "$out" = "$expected" ] || fail "the consumer printed:
$out"
fi

# -- Which DLL a Windows project gets: the targets evaluated as on Windows, for each platform.
for case in "x64 false win-x64 no" "x86 false win-x86 no" "AnyCPU true win-x86 no" "AnyCPU false win-x86 yes"; do
    read -r platform prefer32 runtime warns <<<"$case"
    rm -rf "$consumer/bin" "$consumer/obj"
    log=$work/windows-$platform-$prefer32.log
    if xbuild /nologo /p:OS=Windows_NT /p:PlatformTarget="$platform" /p:Prefer32Bit="$prefer32" \
           "$consumer/Consumer.csproj" >"$log" 2>&1 &&
       cmp -s "$consumer/bin/Release/termlink.dll" "$consumer/packages/Termlink.Net.$version/runtimes/$runtime/native/termlink.dll"; then
        if grep -q "termlink: an AnyCPU program" "$log"; then seen=yes; else seen=no; fi
        [ "$seen" = "$warns" ] || fail "PlatformTarget $platform, Prefer32Bit $prefer32: the platform warning is shown: $seen, wanted $warns"
    else
        tail -20 "$log"
        fail "PlatformTarget $platform, Prefer32Bit $prefer32: the project is not given the $runtime DLL"
    fi
done

[ $status -ne 0 ] || echo "nuget: Termlink.Net.$version.nupkg holds what it should; a project installs, builds and runs it"
exit $status
