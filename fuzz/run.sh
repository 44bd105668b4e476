#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while, inside
# the build folder only: corpora, crash and leak files all stay there, so a
# run leaves the source tree untouched.
#     fuzz/run.sh [seconds per target, default 60]
# Environment: BUILD (build folder, default build/fuzz).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
build="${BUILD:-$root/build/fuzz}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
cmake -S "$root" --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))"
cd "$build"
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  # A target's dictionary, if it has one, is fuzz/<name without fuzz_>.dict.
  dict="$root/fuzz/${name#fuzz_}.dict"
  extra=()
  [ -f "$dict" ] && extra=(-dict="$dict")
  echo "== $name for ${seconds}s (findings in $artifacts)"
  "$target" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$artifacts/" \
    "${extra[@]}" "$corpus"
done
