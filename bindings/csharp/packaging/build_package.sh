#!/usr/bin/env bash
# Builds the NuGet package Termlink.Net.<version>.nupkg into OUT_DIR: the C# binding built with
# xbuild (Termlink.Net.csproj), its XML documentation, the build targets that put the native
# library beside a .NET Framework or mono program, the native library of each platform
# (runtimes/<rid>/native), the licence and the notices. Debian's nuget (NuGet 2.8) packs it;
# nothing is fetched.
# Usage: build_package.sh OUT_DIR LINUX_LIBRARY WIN32_DLL WIN64_DLL
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: build_package.sh OUT_DIR LINUX_LIBRARY WIN32_DLL WIN64_DLL" >&2
    exit 2
fi
out=$(mkdir -p "$1" && cd "$1" && pwd)
linux_library=$2
win32_dll=$3
win64_dll=$4
here=$(cd "$(dirname "$0")" && pwd)
binding=$(cd "$here/.." && pwd)
source_tree=$(cd "$binding/../.." && pwd)
for tool in xbuild nuget; do
    command -v "$tool" >/dev/null || { echo "build_package: $tool is not installed (Debian: mono-xbuild, nuget)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/nuget.XXXXXX")
trap 'rm -rf "$work"' EXIT
# NuGet and mono keep their settings and caches under HOME: a folder of this run's own.
export HOME=$work/home
mkdir -p "$HOME"

# The binding's sources, built out of the source tree (xbuild writes bin/ and obj/ beside
# the project).
mkdir "$work/source"
cp "$binding"/*.cs "$binding/Termlink.Net.csproj" "$work/source/"
cp -r "$binding/mono" "$work/source/"
xbuild /nologo /verbosity:quiet /p:Configuration=Release "$work/source/Termlink.Net.csproj" >"$work/xbuild.log" 2>&1 ||
    { cat "$work/xbuild.log" >&2; echo "build_package: xbuild failed" >&2; exit 1; }

stage=$work/stage
mkdir -p "$stage/lib/net462" "$stage/build/net462" "$stage/runtimes/win-x86/native" \
         "$stage/runtimes/win-x64/native" "$stage/runtimes/linux-x64/native"
cp "$work/source/bin/Release/Termlink.Net.dll" "$work/source/bin/Release/Termlink.Net.xml" "$stage/lib/net462/"
cp "$here/Termlink.Net.targets" "$stage/build/net462/"
cp "$win32_dll" "$stage/runtimes/win-x86/native/termlink.dll"
cp "$win64_dll" "$stage/runtimes/win-x64/native/termlink.dll"
# .NET and mono look for "termlink" as libtermlink.so.
strip --strip-unneeded -o "$stage/runtimes/linux-x64/native/libtermlink.so" "$linux_library"
cp "$source_tree/LICENSE" "$source_tree/THIRD-PARTY-NOTICES" "$stage/"

nuget pack "$here/Termlink.Net.nuspec" -BasePath "$stage" -OutputDirectory "$out" -NoPackageAnalysis \
    -NonInteractive -Verbosity quiet >"$work/pack.log" 2>&1 ||
    { cat "$work/pack.log" >&2; echo "build_package: nuget pack failed" >&2; exit 1; }
ls "$out"/Termlink.Net.*.nupkg
