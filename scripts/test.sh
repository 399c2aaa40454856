#!/usr/bin/env bash
# Builds the library and its tests, then runs every test with ctest; then the
# Windows build (CorvaneC.dll, preset windows-x64) and its tests under Wine,
# which are skipped, with a line saying why, where MinGW-w64 or Wine is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh "$@"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j"$(nproc)"
bash scripts/test-windows.sh
