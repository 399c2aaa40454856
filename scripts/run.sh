#!/usr/bin/env bash
# Builds the library and corvane-probe, then shows what a host learns about
# this machine. Arguments are passed to the probe (e.g. --json, --flags); the
# build's own output goes to standard error so that the probe's is clean.
set -euo pipefail
cd "$(dirname "$0")/.."
{
  bash scripts/install-deps.sh
  # Same configuration as scripts/test.sh, so the two share build/.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build --target corvane-probe
} >&2
exec ./build/tools/probe/corvane-probe "$@"
