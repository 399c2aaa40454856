#!/usr/bin/env bash
# The Windows build and its tests under wine64, after the Linux build in
# build/ (whose test programs drive them). Skipped, saying why, where the
# tools are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v x86_64-w64-mingw32-g++-win32 >/dev/null; then
  echo "SKIPPED: the Windows build and tests: MinGW-w64 is not installed (g++-mingw-w64-x86-64)"
  exit 0
fi
if ! command -v clang++ >/dev/null || ! command -v ld.lld >/dev/null; then
  echo "SKIPPED: the Windows build and tests: clang and lld are not installed (clang, lld)"
  exit 0
fi
cmake --preset windows-x64
cmake --build --preset windows-x64
if ! [ -x /usr/lib/wine/wine64 ] && ! command -v wine64 >/dev/null; then
  echo "SKIPPED: the Windows tests under Wine: wine64 is not installed"
fi
# The Wine tests are skipped one by one, each saying why, when Wine is missing.
ctest --preset windows-x64 --output-on-failure -j3
