#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them; the table at the end gives
# each shape's time and throughput, the 8 MB / 1 MB ratios and whether the
# targets are met. Arguments go to the benchmark program (for instance
# --benchmark_filter=realistic).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)"
exec ./build/bench/bench/quorvane_bench "$@"
