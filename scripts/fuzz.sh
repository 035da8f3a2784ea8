#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan and UBSan) and runs each one for
# a bounded time, one after the other, from its seed corpus.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS per target (default 60); TARGET among translate_code, diagnostics,
# apply_rules and settings (default all). New inputs go to build/fuzz/corpus/TARGET, and
# an input that crashes, hangs or trips a sanitizer to
# build/fuzz/artifacts/TARGET/; such an input, once its fault is fixed, is
# kept in fuzz/regressions/TARGET/, which the tests replay. Exits non-zero
# when a target found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(translate_code diagnostics apply_rules settings)

cmake --preset fuzz -DQUORVANE_WARNINGS_AS_ERRORS="${QUORVANE_WARNINGS_AS_ERRORS:-OFF}" >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for target in "${targets[@]}"; do
  corpus=build/fuzz/corpus/$target
  artifacts=build/fuzz/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzzing $target for ${seconds}s"
  # Every translation ends within its bounds (about a second of work, a few
  # texts of 64 MiB), so a run of a few seconds under the sanitizers is
  # already a hang, and memory far above those texts a leak.
  log=build/fuzz/$target.log
  # A target with no regression case yet has no folder for them (git keeps
  # no empty folders).
  seeds=(fuzz/corpus/"$target")
  [ -d fuzz/regressions/"$target" ] && seeds+=(fuzz/regressions/"$target")
  status=0
  nice ./build/fuzz/fuzz/fuzz_"$target" "$corpus" "${seeds[@]}" \
    -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=4096 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 >"$log" 2>&1 || status=$?
  grep -v -E '^(#[0-9]+\s+(NEW|REDUCE|pulse)|".*# Uses:)' "$log" || true
  [ "$status" -eq 0 ] || { echo "fuzz: $target found a fault (exit $status), see $artifacts"; exit 1; }
done
