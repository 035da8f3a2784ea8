#!/usr/bin/env bash
# Runs each shape of bounded work (testing/shapes: code whose work once went
# uncounted, or grew faster than what it holds) at its size and at four
# times it, as whole processes: the command-line tool (`quorvane translate`,
# diagnostics on) and the plug-in's path (bench/translate_file.cpp, no
# diagnostics), three times each. Prints a Markdown table of the wall time,
# processor time and peak memory of the run of median wall time, how the
# translation ended and what the budget counted as read; exits non-zero when
# that run takes more than 1 s of processor time or 256 MB.
#   bash bench/bounded_work.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/cli-speed
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF \
  -DQUORVANE_BUILD_CLI=ON -DQUORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target quorvane_cli quorvane_write_corpus \
  quorvane_translate_file >/dev/null
cli="$PWD/$build/cli/quorvane"
writer="$PWD/$build/bench/quorvane_write_corpus"
plugin="$PWD/$build/bench/quorvane_translate_file"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "#include zz" lines beside 10,000 files: each missing name would list the
# directory for a match in another case.
write_listing_shape() {
  local dir=$1 kib=$2
  mkdir -p "$dir"
  (cd "$dir" && seq -f 'file%05g.txt' 1 10000 | xargs touch)
  python3 -c "import sys; line = b'#include zz\r\n'; sys.stdout.buffer.write(line * ($kib * 1024 // len(line)))" \
    >"$dir/code.txt"
}

# measure runs in a command substitution, a subshell: a miss is marked by a
# file, since a variable set there would be lost.
missed_mark="$work/missed"
runs=3
# Runs COMMAND... under /usr/bin/time $runs times; prints the run of median
# wall time as "wall s (cpu s CPU), MB". A single run on a virtual machine
# can take half as long again as the next one.
measure() {
  local out=$1
  shift
  local status run
  : >"$work/times"
  for ((run = 0; run < runs; run++)); do
    status=0
    /usr/bin/time -o "$work/time" -f '%e %U %S %M' timeout 120 "$@" >"$out" 2>/dev/null || status=$?
    if [ "$status" -eq 124 ]; then
      echo "over 120 s"
      touch "$missed_mark"
      return
    fi
    tail -n 1 "$work/time" >>"$work/times"
  done
  local wall user sys rss
  read -r wall user sys rss < <(sort -n "$work/times" | sed -n "$(((runs + 1) / 2))p")
  local cpu mb
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
  mb=$((rss / 1024))
  if awk -v c="$cpu" -v m="$mb" 'BEGIN { exit !(c > 1.0 || m > 256) }'; then touch "$missed_mark"; fi
  echo "$wall s ($cpu s CPU), $mb MB"
}

echo "| shape | scale | bytes | CLI | plug-in's path | result | read |"
echo "|---|---:|---:|---:|---:|---|---:|"
run_shape() {
  local name=$1 scale=$2 dir=$3
  local bytes cli_cost plugin_cost summary result read
  bytes=$(stat -c %s "$dir/code.txt")
  cli_cost=$(measure "$work/cli.out" "$cli" translate --library-dir "$dir" "$dir/code.txt")
  plugin_cost=$(measure "$work/plugin.out" "$plugin" "$dir/code.txt" "$dir")
  summary=$(cat "$work/plugin.out")
  result=$(sed -n 's/^[^:]*: \(translated\|failure text\),.*/\1/p' <<<"$summary")
  read=$(sed -n 's/.* \([0-9.]* MB\) read,.*/\1/p' <<<"$summary")
  echo "| $name | ${scale}x | $bytes | $cli_cost | $plugin_cost | ${result:-–} | ${read:-–} |"
}

for name in $("$writer" bounded-names); do
  for scale in 1 4; do
    dir="$work/$name-$scale"
    mkdir -p "$dir"
    "$writer" bounded "$name" "$scale" "$dir"
    run_shape "$name" "$scale" "$dir"
    rm -rf "$dir"
  done
done
for kib in 64 256; do
  dir="$work/listing-$kib"
  write_listing_shape "$dir" "$kib"
  run_shape "include_beside_10000_files" "$((kib / 64))" "$dir"
  rm -rf "$dir"
done

if [ -e "$missed_mark" ]; then
  echo "bounded-work: a run took more than 1 s of processor time or 256 MB" >&2
  exit 1
fi
