#!/usr/bin/env bash
# Installs what the builds, tests and demo need (only what is missing): the Debian packages,
# wine's 32-bit side, the locales the wine tests run under, and a qemu-i386 emulator for
# running 32-bit programs (scripts/fetch-qemu-i386.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config python3
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686
  wine64 xvfb fonts-wqy-microhei locales
  gcc-arm-none-eabi libnewlib-arm-none-eabi
  libunicorn-dev libpng-dev unifont
  doctest-dev libcli11-dev
  socat clang libclang-rt-14-dev
  # The bindings' tests: pytest, the C# compiler and runtime with code page 936, Free Pascal.
  python3-pytest mono-mcs mono-runtime libmono-i18n-cjk4.0-cil fp-compiler fp-units-rtl
  # The bindings' packages, built and used offline: Python wheels and virtual environments
  # (and mypy for the type hints), the C# project (xbuild) and its NuGet package (nuget).
  python3-setuptools python3-wheel python3-pip python3-venv mypy mono-xbuild nuget
  # The SDK archives: llvm-dlltool makes termlink.lib; llvm-readobj and lld-link check it
  llvm lld
  # The source layout check (scripts/format.sh --check): Debian 12's clang-format 14.
  clang-format
)
# wine's 32-bit side, which runs the 32-bit build's tests. (Not the gcc-mingw-w64-i686
# metapackage: it would switch i686-w64-mingw32-gcc to the win32 thread model.)
packages_i386=(wine32:i386)

SUDO=""
[ "$(id -u)" = 0 ] || SUDO=sudo
# Right after a machine boots another apt may hold the lock for a while: wait for it.
apt_get() { $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@"; }

missing=()
for p in "${packages[@]}" "${packages_i386[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  apt_get update -qq
  DEBIAN_FRONTEND=noninteractive apt_get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine reads GBK texts through the A functions only with the Chinese ANSI code page; one test
# runs under an English locale. Listed in /etc/locale.gen, so that a later upgrade of the
# locales package, which makes the locales again from that list, keeps them.
wanted_locales=(zh_CN.UTF-8 en_US.UTF-8)
generate=0
for name in "${wanted_locales[@]}"; do
  if ! grep -qx "$name UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$name UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    generate=1
  fi
  short=$(echo "${name%.UTF-8}.utf8" | tr '[:upper:]' '[:lower:]')
  locale -a 2>/dev/null | tr '[:upper:]' '[:lower:]' | grep -qx "$short" || generate=1
done
if [ $generate = 1 ]; then
  $SUDO locale-gen >/dev/null
fi

./scripts/fetch-qemu-i386.sh
