#!/usr/bin/env bash
# Fetches a qemu-i386 user-mode emulator of version 8.1 or newer into a folder of the project
# (default build/run32/bin), for running the 32-bit Windows build's tests under wine (see
# tests/run32/run32.sh). Debian 12's own qemu-user (7.2) runs them too, but spends 70-110 s of
# CPU in every wine start; the one of bookworm-backports starts a 32-bit wine program in
# about a second.
#
# Only that one binary is taken: the package is downloaded through a private source list that
# names the mirror of the machine's own apt sources, and unpacked into the folder. Nothing is
# installed and the system's sources and package lists stay as they are.
#
#   scripts/fetch-qemu-i386.sh [FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-$root/build/run32/bin}
emulator=$target/qemu-i386

# The version the emulator reports, as "MAJOR MINOR", or nothing.
emulator_version() {
    "$1" --version 2>/dev/null | sed -n 's/^qemu-i386 version \([0-9]*\)\.\([0-9]*\).*/\1 \2/p'
}
new_enough() {
    local major minor
    read -r major minor <<<"$(emulator_version "$1")"
    [ -n "${major:-}" ] && { [ "$major" -gt 8 ] || { [ "$major" -eq 8 ] && [ "$minor" -ge 1 ]; }; }
}

if [ -x "$emulator" ] && new_enough "$emulator"; then
    exit 0
fi

# The first Debian mirror that the machine's apt sources name (deb822 or one-line form).
mirror() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk '/^URIs:/ { uri = $2 } /^Suites:/ && / bookworm( |$)/ { if (uri != "") { print uri; exit } }
             /^$/ { uri = "" }' "$file"
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" && $0 ~ / bookworm / { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' "$file"
    done
}
uri=$(mirror | head -n 1)
if [ -z "$uri" ]; then
    echo "fetch-qemu-i386: no bookworm mirror in the machine's apt sources" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qemu-i386.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri bookworm-backports main" \
    >"$work/sources.list"
apt_private=(
    -o "Dir::Etc::SourceList=$work/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$work/lists"
    -o "Dir::Cache=$work/cache"
    -o "APT::Architectures::=amd64"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=$(id -un)"
)
echo "fetch-qemu-i386: qemu-user of bookworm-backports from $uri"
apt-get -qq "${apt_private[@]}" update
(cd "$work" && apt-get -qq "${apt_private[@]}" download qemu-user/bookworm-backports)
package=$(ls "$work"/qemu-user_*.deb)
dpkg-deb --fsys-tarfile "$package" | tar -x -C "$work" ./usr/bin/qemu-i386
mkdir -p "$target"
install -m 755 "$work/usr/bin/qemu-i386" "$emulator"
if ! new_enough "$emulator"; then
    echo "fetch-qemu-i386: $emulator is older than 8.1: $("$emulator" --version | head -n 1)" >&2
    exit 1
fi
"$emulator" --version | head -n 1
