#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from .clang-format; lists
# the files and shows how to mend them. Golden inputs keep their bytes.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
differ=()
while IFS= read -r file; do
  clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || differ+=("$file")
done < <(git ls-files '*.cpp' '*.h' ':!:tests/*/golden/**')
if [ ${#differ[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${differ[@]}" >&2
  echo "run: clang-format -i ${differ[*]}" >&2
  exit 1
fi
echo "format: every C++ file matches .clang-format"
