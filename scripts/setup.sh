#!/usr/bin/env bash
# Installs what Deltrove needs on Debian 12, builds it, and then either runs
# it ("run", the default) or passes the tests ("test").
set -euo pipefail

mode="${1:-run}"
shift || true
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  qt6-translations-l10n
  fonts-liberation2 fonts-dejavu-core
  poppler-utils
  python3
)
# Only the tests use these: the validators of the installed desktop entry and
# AppStream metainfo.
test_packages=(desktop-file-utils appstream)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs="$(nproc 2>/dev/null || echo 2)"

# build PRESET [TARGET]: configures and builds the preset, all of it or one
# target. The test builds treat every compiler warning as an error.
warnings_as_errors=OFF
build() {
  cmake --preset "$1" -DCMAKE_COMPILE_WARNING_AS_ERROR="$warnings_as_errors" >/dev/null
  cmake --build --preset "$1" -j "$jobs" ${2:+--target "$2"}
}

if [ "$mode" = test ]; then packages+=("${test_packages[@]}"); fi
install_packages

case "$mode" in
  run)
    build release
    exec build/release/deltrove "$@"
    ;;
  test)
    warnings_as_errors=ON
    # Only what the tests run: the benchmarks and tools are left for later.
    build release test_programs
    ctest --preset release -j "$jobs"
    # The engine again under AddressSanitizer + UndefinedBehaviorSanitizer,
    # and the worker and cancel tests under ThreadSanitizer.
    build asan test_programs
    ctest --preset asan -j "$jobs"
    build tsan deltrove_core_tests
    ctest --preset tsan -j "$jobs"
    # The libFuzzer targets with clang, so that its warnings count too.
    build fuzz
    ;;
  *)
    echo "usage: scripts/setup.sh [run|test]" >&2
    exit 2
    ;;
esac
