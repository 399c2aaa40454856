#!/usr/bin/env bash
# Builds the benchmark suite and runs every benchmark briefly, so that it keeps
# building and running. No time is judged here: this machine is not quiet.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF
cmake --build build-bench --target corvane-bench
report="$(mktemp /tmp/corvane-bench-smoke-XXXXXX.json)"
trap 'rm -f "$report"' EXIT
./build-bench/bench/corvane-bench --benchmark_min_time=0.01 \
  --benchmark_out="$report" --benchmark_out_format=json
python3 bench/summarize.py "$report"
