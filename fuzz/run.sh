#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
#     fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  corpus="build/fuzz/corpus/$(basename "$target")"
  mkdir -p "$corpus"
  # A target's dictionary, if it has one, is fuzz/<name without fuzz_>.dict.
  dict="$root/fuzz/$(basename "$target" | sed 's/^fuzz_//').dict"
  extra=()
  [ -f "$dict" ] && extra=(-dict="$dict")
  echo "== $(basename "$target") for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=4096 "${extra[@]}" "$corpus"
done
