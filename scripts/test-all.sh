#!/usr/bin/env bash
# Builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

# Runs one ctest preset and adds its count to the totals printed at the end.
passed=0
run_tests() {
  local log
  log=$(mktemp)
  ctest --preset "$1" -j"$jobs" | tee "$log"
  local total
  total=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  rm -f "$log"
  passed=$((passed + ${total:-0}))
}

echo "== native build and unit tests"
cmake --preset dev
cmake --build --preset dev -j"$jobs"
run_tests dev

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan
cmake --build --preset asan -j"$jobs"
run_tests asan

echo "== fuzz targets (clang, ASan and UBSan), a short run of each"
bash scripts/fuzz.sh 60

echo "== 32-bit x86 build and unit tests (the host's calling conventions, under qemu-i386)"
cmake --preset i386
cmake --build --preset i386 -j"$jobs"
run_tests i386

echo "== Windows plug-in: cross-build and check of quorvane.ape"
cmake --preset mingw
cmake --build --preset mingw -j"$jobs"
bash scripts/check-dll.sh build/mingw/host/quorvane.ape

echo "test-all: $passed passed, 0 failed"
