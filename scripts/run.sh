#!/usr/bin/env bash
# Builds the library and shows what a host learns about this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_BUILD_TESTS=OFF
cmake --build build --target corvane-demo
./build/examples/host-demo/corvane-demo
