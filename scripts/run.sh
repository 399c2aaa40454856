#!/usr/bin/env bash
# Builds the library and corvane-probe, then shows what a host learns about
# this machine. Arguments are passed to the probe (e.g. --json, --flags); the
# build's own output goes to standard error so that the probe's is clean.
# Installs only what building and running need (a compiler, CMake, Ninja, fmt
# and nlohmann-json); the test toolchain is scripts/test.sh's.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  bash scripts/install-deps.sh --run-only
  # Its own build directory without tests or benchmarks, so that it needs
  # none of their packages, and scripts/test.sh's build/ keeps its settings.
  cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF
  cmake --build build-run --target corvane-probe
} >&2
exec ./build-run/tools/probe/corvane-probe "$@"
