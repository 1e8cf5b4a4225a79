#!/usr/bin/env bash
# Lays out the C and C++ sources as .clang-format says (the library's style; C headers and the
# terminal image's C keep their own pointer style in their folders' .clang-format).
# --check changes nothing: it lists the files that differ and exits 1 if there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
[ "${1:-}" = --check ] && check=1
command -v clang-format >/dev/null || { echo "format: clang-format is not installed (scripts/setup.sh)" >&2; exit 1; }

mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
if [ $check = 1 ]; then
  differ=()
  for f in "${files[@]}"; do
    clang-format --style=file "$f" | cmp -s - "$f" || differ+=("$f")
  done
  if ((${#differ[@]})); then
    printf 'format: not laid out as .clang-format says: %s\n' "${differ[@]}" >&2
    echo "format: run scripts/format.sh" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files as .clang-format says"
else
  clang-format --style=file -i "${files[@]}"
fi
