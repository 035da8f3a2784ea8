#!/usr/bin/env bash
# Builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)

echo "== native build and unit tests"
cmake --preset dev
cmake --build --preset dev -j"$jobs"
ctest --preset dev -j"$jobs"

echo "== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset asan
cmake --build --preset asan -j"$jobs"
ctest --preset asan -j"$jobs"

echo "== fuzz targets (clang, ASan and UBSan), a short run of each"
bash scripts/fuzz.sh 60

echo "== 32-bit x86 build and unit tests (the host's calling conventions, under qemu-i386)"
cmake --preset i386
cmake --build --preset i386 -j"$jobs"
ctest --preset i386 -j"$jobs"

echo "== Windows plug-in: cross-build and check of quorvane.ape"
cmake --preset mingw
cmake --build --preset mingw -j"$jobs"
bash scripts/check-dll.sh build/mingw/host/quorvane.ape
