#!/usr/bin/env bash
# Builds all four builds (arm image, 32-bit DLL, 64-bit Windows, Linux) and runs every test:
# the Linux tests natively and the Windows tests under wine64. Ends with ctest's summaries.
set -uo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh || exit 1

jobs=${TERMLINK_JOBS:-2}
build() {
  local preset=$1
  echo "== build: $preset"
  cmake --preset "$preset" >"build/$preset.log" 2>&1 || { cat "build/$preset.log"; return 1; }
  cmake --build --preset "$preset" -j "$jobs" >>"build/$preset.log" 2>&1 || { tail -60 "build/$preset.log"; return 1; }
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

echo "== fuzz: DBF and text readers under AddressSanitizer, bounded"
./scripts/fuzz.sh "${TERMLINK_FUZZ_SECONDS:-60}" || status=1

echo "== tests: native"
ctest --preset native -j "$jobs" || status=1
echo "== tests: win64 (wine64)"
ctest --preset win64 || status=1
exit $status
