#!/usr/bin/env bash
# Builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
# CI builds treat every compiler warning as an error.
export QUORVANE_WARNINGS_AS_ERRORS=${QUORVANE_WARNINGS_AS_ERRORS:-ON}
werror=-DQUORVANE_WARNINGS_AS_ERRORS=$QUORVANE_WARNINGS_AS_ERRORS

# Configures (through the command after the preset's name, if any: emcmake
# for the WebAssembly build), builds and tests one preset, and adds its count
# of tests to the total printed at the end.
passed=0
build_and_test() {
  local preset=$1
  shift
  "$@" cmake --preset "$preset" "$werror"
  cmake --build --preset "$preset" -j"$jobs"
  local log
  log=$(mktemp)
  ctest --preset "$preset" -j"$jobs" | tee "$log"
  local total
  total=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  rm -f "$log"
  passed=$((passed + ${total:-0}))
}

echo "== code format"
bash scripts/check-format.sh

echo "== native build and unit tests"
build_and_test dev

# After the native build: the browser tests compare the page with its
# command-line tool.
echo "== browser playground: the translator as WebAssembly, the page, its tests in Chromium"
build_and_test playground emcmake

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
build_and_test asan

echo "== fuzz targets (clang, ASan and UBSan), a short run of each"
bash scripts/fuzz.sh 60

# Before the 32-bit tests, which load and run this very DLL.
echo "== Windows plug-in: cross-build and check of quorvane.ape"
cmake --preset mingw "$werror"
cmake --build --preset mingw -j"$jobs"
bash scripts/check-dll.sh build/mingw/host/quorvane.ape

echo "== 32-bit x86 build and unit tests (the host's calling conventions, and the real DLL, under qemu-i386)"
build_and_test i386

echo "== faults planted in copies of quorvane.ape, each caught by a DLL test"
python3 scripts/mutate-dll.py build/mingw/host/quorvane.ape build/i386/tests/dll/quorvane_dll_tests

echo "test-all: $passed passed, 0 failed"
