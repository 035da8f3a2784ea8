#!/usr/bin/env bash
# Times the command-line tool as a whole process, as a user runs it, each in
# one hyperfine run together with `cpp -P` on the same text:
# - 8 MiB of preset-like code: `quorvane translate` at least 5 times as fast
#   as `cpp -P`, and `quorvane check` at most twice the time of `translate`;
# - 8 MiB of macro-heavy preset-like code (a function-like macro on every
#   line): `translate` and `check` each at least 8 times as fast as `cpp -P`.
# Targets by the median of the runs (a run slowed by another program on the
# machine moves the mean far more). Prints the tables and the ratios, and
# exits non-zero when a target is missed.
#   bash bench/cli_speed.sh [RUNS]      (default 20 runs of each command)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-20}"

build=build/cli-speed
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF \
  -DQUORVANE_BUILD_CLI=ON -DQUORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target quorvane_cli quorvane_write_corpus >/dev/null
cli="$PWD/$build/cli/quorvane"

# The preset-like code #includes shared.txt from its own directory.
corpus="$build/corpus"
mkdir -p "$corpus"
"$build/bench/quorvane_write_corpus" "$corpus/corpus.txt" 8
"$build/bench/quorvane_write_corpus" "$corpus/macro-heavy.txt" 8 macro-heavy
cp examples/shared.txt "$corpus/"
cd "$corpus"

# Times translate, check and cpp -P on FILE; sets translate, check and cpp
# to their medians in seconds.
time_file() {
  local file=$1 name=$2
  # A translate or check that fails is a fault, not a time: see each
  # succeed once before timing. cpp -P reports the #include without quotes
  # and exits 1, so the timing ignores exit statuses.
  "$cli" translate "$file" >/dev/null
  "$cli" check "$file"
  hyperfine -N --warmup 3 --runs "$runs" --ignore-failure \
    --export-markdown "$name.md" --export-json "$name.json" \
    -n "quorvane translate" "$cli translate $file" \
    -n "quorvane check" "$cli check $file" \
    -n "cpp -P" "cpp -P $file"
  echo
  cat "$name.md"
  local medians
  mapfile -t medians < <(grep -o '"median": [0-9.e+-]*' "$name.json" | cut -d' ' -f2)
  translate=${medians[0]} check=${medians[1]} cpp=${medians[2]}
}

time_file corpus.txt cli_speed
awk -v translate="$translate" -v check="$check" -v cpp="$cpp" 'BEGIN {
  faster = cpp / translate
  slower = check / translate
  printf "\npreset-like: translate %.1f ms, check %.1f ms, cpp -P %.1f ms\n",
    translate * 1000, check * 1000, cpp * 1000
  printf "cpp -P / translate = %.2f (target at least 5): %s\n", faster, (faster >= 5 ? "met" : "MISSED")
  printf "check / translate  = %.2f (target at most 2): %s\n", slower, (slower <= 2 ? "met" : "MISSED")
  exit !(faster >= 5 && slower <= 2)
}' || missed=1

time_file macro-heavy.txt cli_speed_macros
awk -v translate="$translate" -v check="$check" -v cpp="$cpp" 'BEGIN {
  translateFaster = cpp / translate
  checkFaster = cpp / check
  printf "\nmacro-heavy: translate %.1f ms, check %.1f ms, cpp -P %.1f ms\n",
    translate * 1000, check * 1000, cpp * 1000
  printf "cpp -P / translate = %.2f (target at least 8): %s\n", translateFaster,
    (translateFaster >= 8 ? "met" : "MISSED")
  printf "cpp -P / check     = %.2f (target at least 8): %s\n", checkFaster,
    (checkFaster >= 8 ? "met" : "MISSED")
  exit !(translateFaster >= 8 && checkFaster >= 8)
}' || missed=1
exit "${missed:-0}"
