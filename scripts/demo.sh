#!/usr/bin/env bash
# Builds the command-line tool, showing the build's progress, and translates
# a shipped example. The tool lands in build/release/cli/quorvane.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "== configuring (build/release)"
cmake --preset release >/dev/null
echo "== building the command-line tool (a first build takes a few minutes)"
cmake --build --preset release -j"$(nproc)" --target quorvane_cli
tool=build/release/cli/quorvane
echo "== built $tool"
example=examples/demo.txt
echo "== $example"
cat "$example"
echo
echo "== what the host compiles for it"
"$tool" translate "$example"
