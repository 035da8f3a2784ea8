#!/usr/bin/env bash
# Builds the command-line tool and translates a shipped example.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" >/dev/null
example=examples/demo.txt
echo "== $example"
cat "$example"
echo
echo "== what the host compiles for it"
build/release/cli/quorvane translate "$example"
