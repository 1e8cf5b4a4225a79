#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time: the DBF reader, the text reader, and the PC side of the
# terminal commands against a hostile terminal.
#
#   scripts/fuzz.sh [SECONDS]     seconds per target, default 60
#
# Starts from the seed corpus in fuzz/corpus/<target>; the growing corpus and any crash
# artifacts stay in build/native/fuzz. Exits non-zero when a target finds a failure.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/native/fuzz

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed; fuzzing skipped" >&2
  exit 0
fi

# The native build makes the targets (in build/native/fuzz) when clang++ is present.
cd "$root"
cmake --preset native >/dev/null
cmake --build --preset native --target fuzz_targets >/dev/null

status=0
for target in dbf_reader_fuzz text_reader_fuzz terminal_side_fuzz; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  cp -n "$root/fuzz/corpus/$target"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz: $target for ${seconds}s" >&2
  # -timeout catches a run without end; -malloc_limit_mb an allocation that follows a size
  # read from the input (the conversions need about 3 MiB whatever they read).
  if ! "$build/$target" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=64 \
      -max_len=65536 -artifact_prefix="$artifacts/" -print_final_stats=1 \
      >"$build/$target.log" 2>&1; then
    echo "fuzz: $target FAILED; see $build/$target.log and $artifacts" >&2
    tail -n 40 "$build/$target.log" >&2
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" \
      | sed "s/^/fuzz: $target: /" >&2
  fi
done
exit $status
