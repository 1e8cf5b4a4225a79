#!/usr/bin/env bash
# Builds all four builds (arm image, 32-bit DLL, 64-bit Windows, Linux), makes the SDK archives
# of the Windows builds and runs every test:
# the Linux tests natively and again in the sanitizer builds (native-asan: all of them;
# native-tsan: those labelled threads), the 64-bit Windows tests under wine64 and the 32-bit
# Windows tests (the deliverable DLL) under wine's 32-bit side through a qemu-i386 emulator.
# Ends with ctest's summaries: native, native-asan, native-tsan, win64, i686.
set -uo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh || exit 1

jobs=${TERMLINK_JOBS:-2}
# The layout is checked, not fixed: a difference fails the run but stops no test.
echo "== layout: scripts/format.sh --check"
layout=0
./scripts/format.sh --check || layout=1

# build PRESET [TARGET...]: the whole preset, or only the targets named.
build() {
  local preset=$1
  shift
  echo "== build: $preset${1:+ ($*)}"
  cmake --preset "$preset" >"build/$preset.log" 2>&1 || { cat "build/$preset.log"; return 1; }
  cmake --build --preset "$preset" -j "$jobs" ${1:+--target "$@"} >>"build/$preset.log" 2>&1 || { tail -60 "build/$preset.log"; return 1; }
  grep -E "warning:" "build/$preset.log" | sort -u | head -20
  return 0
}

mkdir -p build
status=0
# The image comes first (the native host tests run it), the 32-bit DLL before the native tests
# (they check its export table).
for preset in arm win win64 native; do
  build "$preset" || status=1
done
[ $status = 0 ] || { echo "build failed"; exit 1; }

# The SDK archives, with the README's commands (the native tests check their contents).
for preset in win-sdk win64-sdk; do
  echo "== SDK archive: $preset"
  if cmake --workflow --preset "$preset" >"build/$preset.log" 2>&1; then
    grep -o "package: .* generated" "build/$preset.log"
  else
    tail -40 "build/$preset.log"
    status=1
  fi
done

echo "== fuzz: DBF and text readers, terminal commands against a hostile terminal; AddressSanitizer, bounded"
./scripts/fuzz.sh "${TERMLINK_FUZZ_SECONDS:-30}" || status=1

echo "== tests: native"
ctest --preset native -j "$jobs" || status=1
# The sanitizer builds: every native test under AddressSanitizer, UndefinedBehaviorSanitizer
# and leak checks; the tests labelled threads under ThreadSanitizer.
echo "== tests: native under AddressSanitizer and UndefinedBehaviorSanitizer"
# Its serial handshake waits 100 ms and its tests mostly wait on links: one more at a time.
if build native-asan; then ctest --preset native-asan -j "$((jobs + 1))" || status=1; else status=1; fi
echo "== tests: threads under ThreadSanitizer"
if build native-tsan threads_tests; then ctest --preset native-tsan || status=1; else status=1; fi
# The two Windows suites run side by side: each has its own wine prefix, server and serial
# pairs, and their tests mostly wait on links. Their output follows, one suite after the other.
echo "== tests: win64 (wine64) and i686 (the 32-bit DLL under wine's 32-bit side, through qemu-i386), side by side"
ctest --preset win64 >build/win64-tests.log 2>&1 &
win64_tests=$!
i686_status=0
if reason=$(tests/wine/run32.sh --check 2>&1); then
  ctest --preset win >build/win-tests.log 2>&1 || i686_status=1
else
  # Reported as skipped, never as passed.
  echo "i686 suite SKIPPED: 32-bit programs cannot run on this machine: $reason" >build/win-tests.log
fi
wait "$win64_tests" || status=1
echo "== tests: win64 (wine64)"
cat build/win64-tests.log
echo "== tests: i686 (the 32-bit DLL under wine's 32-bit side, through qemu-i386)"
cat build/win-tests.log
[ $i686_status = 0 ] || status=1
[ $layout = 0 ] || status=1
exit $status
