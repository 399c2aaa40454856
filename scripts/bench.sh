#!/usr/bin/env bash
# Builds and runs the benchmark suite, then prints each query's cost as a
# ratio to the bare read of the same files. Extra arguments go to the
# benchmark program, e.g. --benchmark_filter=CpuInfo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF
cmake --build build-bench --target corvane-bench

report="$(mktemp /tmp/corvane-bench-XXXXXX.json)"
trap 'rm -f "$report"' EXIT
# Repetitions of all benchmarks run in a shuffled order, so that a slow
# moment of this machine hits queries and bare reads alike; medians are kept.
./build-bench/bench/corvane-bench \
  --benchmark_repetitions="${BENCH_REPETITIONS:-15}" \
  --benchmark_enable_random_interleaving=true \
  --benchmark_display_aggregates_only=true \
  --benchmark_min_time="${BENCH_MIN_TIME:-0.05}" \
  --benchmark_out="$report" --benchmark_out_format=json \
  "$@"
python3 bench/summarize.py "$report"
echo
echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
