#!/usr/bin/env bash
# Rewrites the golden result text files; run it when a change of the result
# text file's layout or of the rows in tests/results/result_text_golden_test.cpp
# is intended, then review the diff of tests/results/golden before committing
# it. The files end their lines in CR LF: `git diff --text` shows them.
#     tests/results/golden/regenerate.sh [build folder, default build/release]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${1:-$root/build/release}"
cmake --build "$build" --target deltrove_core_tests
DELTROVE_REGENERATE_GOLDEN=1 "$build/tests/deltrove_core_tests" --gtest_filter='ResultTextGolden.*'
git -C "$root" status --short -- tests/results/golden
