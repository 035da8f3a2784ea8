#!/usr/bin/env bash
# Times the command-line tool as a whole process, as a user runs it, on
# 8 MiB of preset-like code (testing/shapes/shapes.h), in one hyperfine run together
# with `cpp -P` on the same text. Targets: `quorvane translate` at least 5
# times as fast as `cpp -P`, and `quorvane check` at most twice the time of
# `quorvane translate`, both by the median of the runs (a run slowed by
# another program on the machine moves the mean far more). Prints the table
# and the ratios, and exits non-zero when a target is missed.
#   bash bench/cli_speed.sh [RUNS]      (default 20 runs of each command)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-20}"

build=build/cli-speed
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF \
  -DQUORVANE_BUILD_CLI=ON -DQUORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target quorvane_cli quorvane_write_corpus >/dev/null
cli="$PWD/$build/cli/quorvane"

# The code #includes shared.txt from its own directory.
corpus="$build/corpus"
mkdir -p "$corpus"
"$build/bench/quorvane_write_corpus" "$corpus/corpus.txt" 8
cp examples/shared.txt "$corpus/"
cd "$corpus"

# A translate or check that fails is a fault, not a time: see each succeed
# once before timing. cpp -P reports the #include without quotes and exits
# 1, so the timing ignores exit statuses.
"$cli" translate corpus.txt >/dev/null
"$cli" check corpus.txt
hyperfine -N --warmup 3 --runs "$runs" --ignore-failure \
  --export-markdown cli_speed.md --export-json cli_speed.json \
  -n "quorvane translate" "$cli translate corpus.txt" \
  -n "quorvane check" "$cli check corpus.txt" \
  -n "cpp -P" "cpp -P corpus.txt"

echo
cat cli_speed.md
# The medians, in seconds, in the order of the commands.
mapfile -t medians < <(grep -o '"median": [0-9.e+-]*' cli_speed.json | cut -d' ' -f2)
awk -v translate="${medians[0]}" -v check="${medians[1]}" -v cpp="${medians[2]}" 'BEGIN {
  faster = cpp / translate
  slower = check / translate
  printf "\nmedians: translate %.1f ms, check %.1f ms, cpp -P %.1f ms\n",
    translate * 1000, check * 1000, cpp * 1000
  printf "cpp -P / translate = %.2f (target at least 5): %s\n", faster, (faster >= 5 ? "met" : "MISSED")
  printf "check / translate  = %.2f (target at most 2): %s\n", slower, (slower <= 2 ? "met" : "MISSED")
  exit !(faster >= 5 && slower <= 2)
}'
