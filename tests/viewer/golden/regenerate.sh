#!/usr/bin/env bash
# Rewrites the colouriser's golden references from the inputs; run it when a
# change of the colouriser or of data/hilight.txt is intended, then review
# the diff of tests/viewer/golden/reference before committing it. The
# references are text, one run per line:
#     line 4 col 10 len 1 slot operator "<"
#     tests/viewer/golden/regenerate.sh [build folder, default build/release]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="${1:-$root/build/release}"
cmake --build "$build" --target deltrove_core_tests
DELTROVE_REGENERATE_GOLDEN=1 "$build/tests/deltrove_core_tests" --gtest_filter='Inputs/ColourGolden.*'
git -C "$root" status --short -- tests/viewer/golden/reference
git -C "$root" diff --stat -- tests/viewer/golden/reference
